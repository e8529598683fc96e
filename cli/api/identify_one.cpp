// One file of --identify: what the filter finds reading it through.
#include "api/identify_one.h"

#include "host/filter_host.h"
#include "host/save_block.h"
#include "identify/hex_digest.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// The region flags: a bit per header line, then a bit per footer line.
constexpr unsigned kHeaderLineBits = 2u | 4u;
constexpr unsigned kFooterLineBits = 8u | 16u;

int BitCount(unsigned bits) {
  int n = 0;
  for (; bits != 0; bits &= bits - 1) ++n;
  return n;
}

// The report of a file or of bytes named `path`, from what the filter found.
IdentifyReport Identified(const std::string& path, const HostResult& result) {
  IdentifyReport report;
  report.path = path;
  report.size = result.size;
  report.signature = result.signature;
  report.warnings = result.warnings;
  switch (result.status) {
    case HostStatus::CannotOpen: {
      platform::FileFacts st;
      report.sizeKnown = platform::Facts(path, st);
      report.size = report.sizeKnown ? st.size : 0;
      report.readable = false;
      report.error = "cannot open: " + result.detail;
      return report;
    }
    case HostStatus::IoError:
    case HostStatus::Stopped:
      report.readable = false;
      report.error = "I/O error: " + result.detail;
      return report;
    case HostStatus::TooLarge:
      report.readable = false;
      report.error = "larger than the size limit";
      return report;
    case HostStatus::ScratchFailed:
      report.readable = false;
      report.error = result.detail;
      return report;
    case HostStatus::NotPfs:
      report.signature = Signature{};
      report.error = result.detail;  // empty unless the filter and the bytes disagree
      return report;
    case HostStatus::Converted:
    case HostStatus::Incomplete:
      break;
  }
  const std::uint8_t* block = result.saveBlock.data();
  report.recognised = true;
  report.typeName = TypeName(result.info);
  report.leftMargin = SavedWord(block, kSavedLeftMarginAt);
  report.rightMargin = SavedWord(block, kSavedRightMarginAt);
  unsigned flags = static_cast<std::uint16_t>(SavedWord(block, kSavedRegionFlagsAt));
  report.headerLines = BitCount(flags & kHeaderLineBits);
  report.footerLines = BitCount(flags & kFooterLineBits);
  report.tabCount = SavedWord(block, kSavedTabCountAt);
  return report;
}

// The document is read through, so that damage is found.
HostSettings ReadThrough() {
  HostSettings settings;
  settings.stopAtParagraphs = false;
  return settings;
}

}  // namespace

IdentifyReport IdentifyFile(const std::string& path, const HashChoice* hash) {
  HostResult result = RunFilter(path, nullptr, ReadThrough());
  IdentifyReport report = Identified(path, result);
  if (path != "-") report.modified = result.modified;  // as the filter opened it
  std::string error;
  if (hash) report.hashKind = hash->kind;
  if (hash && path != "-" && result.status != HostStatus::CannotOpen) {
    report.digest = FileHexDigest(path, error, hash->kind).value_or("");
  }
  return report;
}

IdentifyReport IdentifyBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                             const HashChoice* hash) {
  IdentifyReport report = Identified(name, RunFilter(bytes, nullptr, ReadThrough()));
  if (hash) {
    report.hashKind = hash->kind;
    report.digest = HexDigest(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hash->kind);
  }
  return report;
}

}  // namespace pfsconv
