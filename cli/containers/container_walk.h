// The walk of a container: what the input walker calls for each file it
// finds. The members come out as a folder's files would, the documents
// among them copied to the scratch folder for the filter to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "containers/scratch_space.h"
#include "identify/hex_digest.h"

namespace pfsconv {

struct ContainerLimits {
  // Members of a container and all those inside it, counted together: far
  // above a hard disk of its day, and a bound on a million-member archive.
  std::size_t maxMembers = 100000;
  // Containers inside containers: a tar.gz of zips of floppy images is three.
  int maxDepth = 4;
  // The bytes the libraries may make from a container, all nesting in:
  // this many times its size, and never less than kExpandedFloor. Real
  // archives compress by far less; a zip bomb by far more.
  std::uint64_t expandedRatio = 200;
  std::uint64_t expandedFloor = std::uint64_t{1} << 30;
  std::uint64_t maxDocument = 0;  // a larger document is not copied; 0: no limit
  bool copyDeleted = true;        // copy deleted documents (identification, --deleted)
  bool hash = false;              // the digest of the members that are not copied
  DigestKind hashKind = DigestKind::Sha256;
};

struct ContainerMember {
  std::string inside;  // its safe path below the container, nested ones' paths before it
  std::string shown;   // the same as users read it: "!/" after each nested container
  std::uint64_t size = 0;
  std::string modified;   // UTC "2001-02-03T04:05:06Z"; empty when unknown
  bool deleted = false;   // recovered from a deleted entry of a file system
  bool document = false;  // its identification bytes are a PFS document's
  bool tooLarge = false;  // a document above maxDocument, not copied
  std::string copy;       // its copy in the scratch folder; empty when not copied
  std::string digest;     // of a member not copied, when asked: limits.hashKind's
  std::string error;      // why this member cannot be taken
};

struct ContainerWalk {
  bool container = false;  // false: no library reads the file as a container
  std::string kind;        // "zip archive", "fat12 file system"
  std::vector<ContainerMember> members;
  std::string error;  // the walk stopped early: damage, or a limit
};

// Reads the file at `path` as a container, if it is one.
ContainerWalk WalkContainer(const std::string& path, ScratchSpace& scratch,
                            const ContainerLimits& limits);

}  // namespace pfsconv
