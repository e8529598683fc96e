// The marks that containers begin with.
#include "containers/container_kind.h"

#include <cstring>
#include <string_view>

#include "platform/files.h"

namespace pfsconv {
namespace {

bool At(const std::uint8_t* prefix, std::size_t got, std::size_t offset, std::string_view mark) {
  return got >= offset + mark.size() && std::memcmp(prefix + offset, mark.data(), mark.size()) == 0;
}

}  // namespace

ContainerKind SniffContainer(int fd, const std::uint8_t* prefix, std::size_t got) {
  using namespace std::string_view_literals;
  // Compressed streams: gzip, bzip2, xz, lzma-alone, zstd, compress, lzip.
  for (std::string_view mark : {"\x1f\x8b"sv, "BZh"sv,
                                "\xfd"
                                "7zXZ\0"sv,
                                "\x5d\0\0"sv, "\x28\xb5\x2f\xfd"sv, "\x1f\x9d"sv, "LZIP"sv}) {
    if (At(prefix, got, 0, mark)) return ContainerKind::Compressed;
  }
  // Archives: zip (a member, an empty one, a spanned one), 7z, cpio (odc,
  // newc, crc, binary either way round), tar (POSIX and GNU).
  for (std::string_view mark :
       {"PK\x03\x04"sv, "PK\x05\x06"sv, "PK\x07\x08"sv, "7z\xbc\xaf\x27\x1c"sv, "070707"sv,
        "070701"sv, "070702"sv, "\xc7\x71"sv, "\x71\xc7"sv}) {
    if (At(prefix, got, 0, mark)) return ContainerKind::Archive;
  }
  if (At(prefix, got, 257, "ustar")) return ContainerKind::Archive;
  // A disk: an EWF segment, or the 0x55 0xAA that ends a boot sector or a
  // partition table (FAT, and a hard disk's MBR or GPT's guard).
  if (At(prefix, got, 0, "EVF\x09\x0d\x0a\xff\x00"sv)) return ContainerKind::EwfImage;
  if (At(prefix, got, 510, "\x55\xaa"sv)) return ContainerKind::DiskImage;
  // ISO 9660: its volume descriptor at sector 16.
  char mark[5];
  if (platform::ReadAt(fd, mark, sizeof mark, 32769) == sizeof mark &&
      std::memcmp(mark, "CD001", sizeof mark) == 0) {
    return ContainerKind::Archive;
  }
  return ContainerKind::None;
}

}  // namespace pfsconv
