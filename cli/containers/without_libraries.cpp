// Where neither The Sleuth Kit nor libarchive is built for the system (the
// Windows build), no container is opened: each is a file like any other.
#include "containers/member_source.h"

namespace pfsconv {

std::unique_ptr<MemberSource> OpenArchive(const std::string&, const std::string&, ContainerKind) {
  return nullptr;
}

std::unique_ptr<MemberSource> OpenDiskImage(const std::string&, bool) { return nullptr; }

}  // namespace pfsconv
