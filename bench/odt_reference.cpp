// The baseline for ODT: how long libodfgen alone, which pfsconv's ODT used to
// be written with, takes for a document. The document is converted once as
// pfsconv converted it for that generator, and the calls that reached it are
// recorded; then they are played into a fresh OdtGenerator whose stream
// handlers only count what they are given, several times. Prints the median
// time of those plays in seconds.
//
//   odt_reference [--runs N] FILE
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <libodfgen/libodfgen.hxx>
#include <string>
#include <vector>

#include "host/filter_host.h"
#include "model/code_page.h"
#include "model/document_player.h"
#include "model/paragraph_spool.h"
#include "odfgen/odfgen_reference.h"
#include "odfgen/text_relay.h"
#include "rvng/rvng_bridge.h"

namespace {

// Takes what the generator writes and keeps nothing but a count.
class CountingHandler : public OdfDocumentHandler {
 public:
  void startDocument() override {}
  void endDocument() override {}
  void startElement(const char*, const librevenge::RVNGPropertyList&) override { ++elements; }
  void endElement(const char*) override {}
  void characters(const librevenge::RVNGString& text) override {
    bytes += static_cast<unsigned long>(text.size());
  }
  unsigned long elements = 0, bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (path.empty() && a[0] != '-') {
      path = a;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: odt_reference [--runs N] FILE\n");
    return 2;
  }

  std::string error;
  const auto codePage = pfsconv::CodePage::Load("CP437", error);
  if (!codePage) {
    std::fprintf(stderr, "odt_reference: %s\n", error.c_str());
    return 1;
  }
  // The calls as the ODT output's generator receives them.
  pfsconv::CallRecorder calls;
  pfsconv::OdfRelay relay(calls);
  pfsconv::ParagraphSpool spool(*codePage, false);
  spool.Open();
  pfsconv::PlayerSettings played;
  played.title = std::filesystem::path(path).stem().string();
  played.spool = &spool;
  pfsconv::RvngBridge bridge(relay);
  pfsconv::DocumentPlayer player(*codePage, false, bridge, played);
  const pfsconv::HostResult host =
      pfsconv::RunFilter(path, &player.calls(), pfsconv::HostSettings{});
  if (host.status != pfsconv::HostStatus::Converted) {
    std::fprintf(stderr, "odt_reference: %s: not converted\n", path.c_str());
    return 1;
  }
  player.Finish();

  std::vector<double> seconds;
  unsigned long elements = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    {
      OdtGenerator generator;
      CountingHandler content, styles, meta, settings, manifest;
      generator.addDocumentHandler(&content, ODF_CONTENT_XML);
      generator.addDocumentHandler(&styles, ODF_STYLES_XML);
      generator.addDocumentHandler(&meta, ODF_META_XML);
      generator.addDocumentHandler(&settings, ODF_SETTINGS_XML);
      generator.addDocumentHandler(&manifest, ODF_MANIFEST_XML);
      calls.Replay(generator);
      elements = content.elements;
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  if (elements == 0) {
    std::fprintf(stderr, "odt_reference: the generator wrote no content\n");
    return 1;
  }
  const std::size_t n = seconds.size();
  std::printf("%.4f\n", n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2);
  return 0;
}
