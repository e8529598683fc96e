// What each container library gives the walk: its members in order, with a
// way to read the bytes of the one in hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "containers/container_kind.h"

namespace pfsconv {

struct MemberEntry {
  std::string path;  // as the container stores it
  std::uint64_t size = 0;
  bool sizeKnown = true;      // false for a compressed stream's one member, until it is read
  std::int64_t modified = 0;  // seconds since the epoch
  bool modifiedKnown = false;
  bool deleted = false;  // a deleted file that the file system still describes
};

// The bytes of the member in hand, from its start.
class MemberBytes {
 public:
  virtual ~MemberBytes() = default;
  // Up to `size` bytes; 0 at the end; -1 with the library's reason in `error`.
  virtual long Read(void* buffer, std::size_t size, std::string& error) = 0;
};

// Called for each regular file; false stops the walk.
using MemberVisit = std::function<bool(const MemberEntry&, MemberBytes&)>;

class MemberSource {
 public:
  virtual ~MemberSource() = default;
  // "zip archive", "FAT12 file system"
  virtual std::string kind() const = 0;
  // Visits every member; `expanded` counts the bytes the library made to
  // get past members (a compressed stream is read to skip), and the walk
  // stops with an error once they pass `budget`. False with `error` when the
  // container is damaged on the way.
  virtual bool Walk(const MemberVisit& visit, std::uint64_t budget, std::uint64_t& expanded,
                    std::string& error) = 0;
};

// The library's reader for the file, or null when it reads none there.
// `name` is the container's file name, for the member of a compressed stream.
std::unique_ptr<MemberSource> OpenArchive(const std::string& path, const std::string& name,
                                          ContainerKind kind);
// `ewf`: an EWF (E01) image, its other segments found beside it; else raw.
std::unique_ptr<MemberSource> OpenDiskImage(const std::string& path, bool ewf);

}  // namespace pfsconv
