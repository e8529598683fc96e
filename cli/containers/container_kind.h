// Which library might read a file as a container, from its first bytes: a
// quick look, so that each file of a large folder costs no library's open.
// The library then decides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pfsconv {

enum class ContainerKind {
  None,
  DiskImage,   // a boot sector or partition table: The Sleuth Kit
  EwfImage,    // an EWF segment (E01): The Sleuth Kit, built with libewf
  Archive,     // zip, tar, 7z, cpio, ISO 9660, perhaps compressed: libarchive
  Compressed,  // a compressed stream, perhaps of a tar, perhaps of one document
};

// `prefix` holds the file's first `got` bytes (the first 650, or all of a
// shorter file); `fd` is read for a mark further in (ISO 9660's at 32769).
ContainerKind SniffContainer(int fd, const std::uint8_t* prefix, std::size_t got);

}  // namespace pfsconv
