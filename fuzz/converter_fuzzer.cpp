// Drives the converter's own code over arbitrary bytes: the host reads them
// through the filter as a document, and every output format writes what the
// filter made of them, in memory. So the document builder and each writer
// meet whatever text, attributes, indents and tab stops hostile input brings.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>

#include "formats/format_table.h"
#include "formats/writer.h"
#include "host/filter_host.h"
#include "model/code_page.h"

namespace {

const pfsconv::CodePage& Page(bool second) {
  static const auto pages = [] {
    std::string error;
    return std::pair(pfsconv::CodePage::Load("CP437", error),
                     pfsconv::CodePage::Load("CP850", error));
  }();
  return second ? *pages.second : *pages.first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The host reads a file, so the bytes become one, in memory.
  int fd = ::memfd_create("document", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // The input's length picks the format and the settings, so that the bytes
  // stay the document's; each input meets one writer, and the fuzzer runs
  // all of them the more often.
  std::span<const pfsconv::FormatSpec> formats = pfsconv::Formats();
  const pfsconv::FormatSpec& format = formats[size % formats.size()];
  const pfsconv::WriterSettings settings{
      Page(size / formats.size() % 2 == 1), size / formats.size() / 2 % 2 == 1, "fuzz", {}};
  std::ostringstream out;
  std::unique_ptr<pfsconv::Writer> writer = pfsconv::MakeWriter(format, settings);
  pfsconv::HostSettings host;
  pfsconv::HostResult result = pfsconv::RunFilter(path, &writer->calls(out), host);
  if (result.status == pfsconv::HostStatus::Converted ||
      result.status == pfsconv::HostStatus::Incomplete) {
    std::string error;
    writer->finish(out, error);
  }
  ::close(fd);
  return 0;
}
