// The importer's two calls: the stream read whole, the filter run over it
// once, the model's document played through the bridge on the path pfsconv
// takes (the body spooled until the page is known).
#include "libpfsrvng/libpfsrvng.h"

#include <cstdint>
#include <string>
#include <vector>

#include "host/filter_host.h"
#include "model/code_page.h"
#include "model/document_player.h"
#include "model/paragraph_spool.h"
#include "rvng/rvng_bridge.h"

namespace libpfsrvng {
namespace {

// The whole stream from its start, up to a byte past what the filter reads,
// so that a larger one is refused without being held.
std::vector<std::uint8_t> Bytes(librevenge::RVNGInputStream* input) {
  std::vector<std::uint8_t> bytes;
  if (input == nullptr || input->seek(0, librevenge::RVNG_SEEK_SET) != 0) return bytes;
  while (!input->isEnd() && bytes.size() <= pfsconv::kLargestInput) {
    unsigned long got = 0;
    const unsigned char* data = input->read(64 * 1024, got);
    if (data == nullptr || got == 0) break;
    bytes.insert(bytes.end(), data, data + got);
  }
  return bytes;
}

bool Readable(pfsconv::HostStatus status) {
  return status == pfsconv::HostStatus::Converted || status == pfsconv::HostStatus::Incomplete;
}

}  // namespace

bool isSupported(librevenge::RVNGInputStream* input) {
  const std::vector<std::uint8_t> bytes = Bytes(input);
  if (bytes.empty()) return false;
  pfsconv::HostSettings settings;
  settings.openOnly = true;
  return Readable(pfsconv::RunFilter(bytes, nullptr, settings).status);
}

bool parse(librevenge::RVNGInputStream* input, librevenge::RVNGTextInterface* document,
           const char* encoding) {
  if (document == nullptr) return false;
  std::string error;
  const auto codePage = pfsconv::CodePage::Load(encoding != nullptr ? encoding : "CP437", error);
  if (!codePage) return false;
  const std::vector<std::uint8_t> bytes = Bytes(input);
  if (bytes.empty()) return false;
  pfsconv::FilterInput source(bytes, pfsconv::HostSettings{});
  // Where the spool's file fails, the bytes are read again.
  pfsconv::ParagraphSpool spool(*codePage, false,
                                [&source](pfsconv::FilterOutput& calls, std::string&) {
                                  return Readable(source.Read(&calls).status);
                                });
  spool.Open();
  pfsconv::RvngBridge bridge(*document);
  pfsconv::PlayerSettings settings;
  settings.spool = &spool;
  pfsconv::DocumentPlayer player(*codePage, false, bridge, settings);
  // A stream that holds no such document is refused before any call.
  if (!Readable(source.Read(&player.calls()).status)) return false;
  return player.Finish();
}

}  // namespace libpfsrvng
