// Walking containers and the containers inside them, within the limits.
#include "containers/container_walk.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "containers/container_kind.h"
#include "containers/member_path.h"
#include "containers/member_source.h"
#include "host/host_file.h"
#include "identify/hex_digest.h"
#include "identify/report.h"
#include "identify/signature.h"
#include "platform/files.h"

namespace pfsconv {
namespace {

// Walks one outermost container and, by recursion, the containers inside it, turning each member
// into a record with its error, digest or scratch copy. WalkContainer starts WalkInside at depth
// 1, which sniffs the file, opens a source and hands its members to VisitMember; that copies a
// nested container to scratch and calls WalkInside on the copy one level deeper. One Walk is
// shared by reference through all levels, so the member count and the expansion budget hold for
// the whole tree. A member's bytes can be read only once, so its head is read first and passed on
// to whatever copies or hashes the rest.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) platform::Close(fd);
  }
};

// Rounds down: 1,572,864 bytes shows as "1 MiB".
std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// What the walk of one outermost container shares with those inside it.
struct Walk {
  ScratchSpace& scratch;
  const ContainerLimits& limits;
  // Set once, at depth 1, from the outermost file's size; nested walks spend from the same sum.
  std::uint64_t budget = 0;  // bytes the libraries may make
  std::uint64_t expanded = 0;
  // Counted at every depth, including members that end up with an error.
  std::size_t members = 0;
  std::vector<ContainerMember>& out;
};

// Reads up to `want` bytes, fewer only at the member's end.
long ReadUpTo(MemberBytes& bytes, std::uint8_t* buffer, std::size_t want, std::string& error) {
  // One Read may give less than asked before the end, so only a 0 ends the loop early.
  std::size_t got = 0;
  while (got < want) {
    long n = bytes.Read(buffer + got, want - got, error);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

// Copies the member (its first `got` bytes already in `head`) to a new
// scratch file with the member's time; false with `error`, and no file.
bool CopyMember(Walk& walk, MemberBytes& bytes, const std::uint8_t* head, std::size_t got,
                std::uint64_t limit, std::int64_t modified, std::string& path, std::uint64_t& size,
                std::string& error) {
  int fd = walk.scratch.Create(path, error);
  if (fd < 0) return false;
  // Closes the descriptor on every return below, failures included.
  Fd held{fd};
  size = 0;
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[64 << 10]);
  const std::uint8_t* data = head;
  long n = static_cast<long>(got);
  // `size` must equal what Reserve has granted by now, since Remove is told that figure.
  auto fail = [&](const std::string& why) {
    error = why;
    walk.scratch.Remove(path, size);
    path.clear();
    return false;
  };
  // The first pass writes `head`, later ones `block`; a `got` of 0 leaves an empty file and reads
  // nothing more.
  while (n > 0) {
    const auto piece = static_cast<std::uint64_t>(n);
    // A limit of 0 means none. A member of exactly `limit` bytes passes. VisitMember recognises
    // this failure by the words "larger than", so the two must change together.
    if (limit != 0 && size + piece > limit) return fail("larger than " + MiB(limit));
    if (!walk.scratch.Reserve(piece)) {
      return fail("the scratch space (" + MiB(walk.scratch.budget()) + ") is full");
    }
    for (std::size_t done = 0; done < piece;) {
      long w = platform::WriteSome(fd, data + done, piece - done);
      if (w <= 0) {
        // This piece is reserved though not fully written, so it is counted before the file is
        // removed.
        size += piece;
        return fail("cannot write the scratch copy: " + std::string(std::strerror(errno)));
      }
      done += static_cast<std::size_t>(w);
    }
    size += piece;
    data = block.get();
    n = bytes.Read(block.get(), 64 << 10, error);
  }
  if (n < 0) return fail("cannot read it: " + error);
  // Comes after the last write, which would otherwise set the time to now.
  if (modified != 0) platform::SetModified(fd, modified);
  return true;
}

// Declared ahead because VisitMember and WalkInside call each other.
void WalkInside(Walk& walk, const std::string& path, const std::string& name, int depth,
                const std::string& shownPrefix, const std::string& insidePrefix,
                std::int64_t containerTime, bool& container, std::string& kind, std::string& error);

// The digest of the member, its first `got` bytes in `head`; the size too
// where the container did not say it.
void HashMember(MemberBytes& bytes, const std::uint8_t* head, std::size_t got, bool sizeKnown,
                DigestKind kind, ContainerMember& m) {
  HexDigestStream hash(kind);
  hash.Update(head, got);
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[64 << 10]);
  std::uint64_t size = got;
  std::string why;
  // A head shorter than the span means the member has already ended, so nothing is read; the 1
  // only lets the loop start.
  for (long n = got < kSignatureSpan ? 0 : 1; n > 0;) {
    n = bytes.Read(block.get(), 64 << 10, why);
    if (n < 0) {
      m.error = "cannot read it: " + why;
      return;
    }
    hash.Update(block.get(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
  m.digest = hash.Hex();
  if (!sizeKnown) m.size = size;
}

// Returning false stops the walk of this container; a member that merely fails is recorded with
// its error and the walk goes on.
bool VisitMember(Walk& walk, const MemberEntry& entry, MemberBytes& bytes, int depth,
                 const std::string& shownPrefix, const std::string& insidePrefix,
                 std::int64_t containerTime, std::string& error) {
  if (++walk.members > walk.limits.maxMembers) {
    error = "more than " + std::to_string(walk.limits.maxMembers) + " members; the rest left out";
    return false;
  }
  ContainerMember m;
  std::optional<std::string> safe = SafeMemberPath(entry.path);
  m.shown = shownPrefix + (safe ? *safe : entry.path);
  m.inside = insidePrefix + (safe ? *safe : entry.path);
  m.size = entry.size;
  m.deleted = entry.deleted;
  // 0 stands for no known time from here on: no time is shown, and none is set on a copy.
  const std::int64_t modified = entry.modifiedKnown ? entry.modified : containerTime;
  if (modified != 0) m.modified = UtcTime(modified);
  if (!safe) {
    // Placed by its name, it would land outside the output folder.
    m.error = "its path leads outside the container; left out";
    walk.out.push_back(std::move(m));
    return true;
  }
  std::uint8_t head[kSignatureSpan];
  std::string why;
  const long got = ReadUpTo(bytes, head, sizeof head, why);
  if (got < 0) {
    m.error = "cannot read it: " + why;
    walk.out.push_back(std::move(m));
    return true;
  }
  const auto have = static_cast<std::size_t>(got);
  // The head held the whole member, so its length is the size; a longer one gets its size from the
  // copy or the hash.
  if (!entry.sizeKnown && have < sizeof head) m.size = have;
  const bool document = DetectSignature(head, have).recognised;
  // A member has no descriptor, so only marks within the head can count.
  const ContainerKind kind = document ? ContainerKind::None : SniffContainer(-1, head, have);
  if (document) {
    m.document = true;
    // A deleted document is still listed, but without a copy.
    if (entry.deleted && !walk.limits.copyDeleted) {
      if (walk.limits.hash) HashMember(bytes, head, have, entry.sizeKnown, walk.limits.hashKind, m);
      walk.out.push_back(std::move(m));
      return true;
    }
    if (walk.limits.maxDocument != 0 && entry.sizeKnown && entry.size > walk.limits.maxDocument) {
      m.tooLarge = true;
      walk.out.push_back(std::move(m));
      return true;
    }
    std::uint64_t size = 0;
    if (!CopyMember(walk, bytes, head, have, walk.limits.maxDocument, modified, m.copy, size,
                    why)) {
      m.tooLarge = why.rfind("larger than", 0) == 0;
      if (!m.tooLarge) m.error = why;
    } else {
      m.size = size;
    }
    walk.out.push_back(std::move(m));
    return true;
  }
  if (kind != ContainerKind::None) {
    // The outermost container is depth 1, so with maxDepth 2 a container found at depth 2 is
    // refused as "3 deep".
    if (depth >= walk.limits.maxDepth) {
      m.error = "a container " + std::to_string(depth + 1) + " deep; not opened";
      walk.out.push_back(std::move(m));
      return true;
    }
    std::string copy;
    std::uint64_t size = 0;
    // No document limit applies to a container, only the scratch budget.
    if (!CopyMember(walk, bytes, head, have, 0, modified, copy, size, why)) {
      m.error = "cannot copy it: " + why;
      walk.out.push_back(std::move(m));
      return true;
    }
    bool nested = false;
    std::string nestedKind;
    std::string nestedError;
    // Where this container's own record belongs if it fails: with 4 records before and 3 added
    // inside, it goes in at index 4, ahead of its members.
    const std::size_t before = walk.out.size();
    // For b.zip in folder a, a member c is shown as "a/b.zip!/c" and placed as "a/b.zip/c".
    // Members without a time take this container's.
    WalkInside(walk, copy, std::filesystem::path(*safe).filename().string(), depth + 1,
               m.shown + "!/", m.inside + "/", modified, nested, nestedKind, nestedError);
    if (!nested) {
      // Its first bytes looked like a container's, and no library agreed: a
      // file like any other.
      if (walk.limits.hash) {
        // The member's bytes are used up by now, so the digest comes from the copy, before that is
        // removed.
        std::string ignored;
        m.digest = FileHexDigest(copy, ignored, walk.limits.hashKind).value_or("");
      }
      m.size = size;
      walk.scratch.Remove(copy, size);
      walk.out.push_back(std::move(m));
      return true;
    }
    walk.scratch.Remove(copy, size);
    if (!nestedError.empty()) {
      m.error = nestedKind + ": " + nestedError;
      walk.out.insert(walk.out.begin() + static_cast<std::ptrdiff_t>(before), std::move(m));
    }
    // The nested walk may have used up a shared limit; then the outer walk must stop too.
    return walk.members <= walk.limits.maxMembers && walk.expanded <= walk.budget;
  }
  if (walk.limits.hash) HashMember(bytes, head, have, entry.sizeKnown, walk.limits.hashKind, m);
  walk.out.push_back(std::move(m));
  return true;
}

void WalkInside(Walk& walk, const std::string& path, const std::string& name, int depth,
                const std::string& shownPrefix, const std::string& insidePrefix,
                std::int64_t containerTime, bool& container, std::string& kind,
                std::string& error) {
  // Stays false, with no error, on every return before a source opens, so the caller treats the
  // file as an ordinary one.
  container = false;
  Fd file{platform::OpenToRead(path)};
  if (file.fd < 0) return;
  platform::FileFacts st;
  if (!platform::FactsOf(file.fd, st) || !st.regular) return;
  std::uint8_t prefix[kSignatureSpan];
  std::size_t got = 0;
  int readError = 0;
  if (!ReadPrefix(file.fd, prefix, sizeof prefix, got, readError)) return;
  if (DetectSignature(prefix, got).recognised) return;
  const ContainerKind sniffed = SniffContainer(file.fd, prefix, got);
  if (sniffed == ContainerKind::None) return;
  const bool disk = sniffed == ContainerKind::DiskImage || sniffed == ContainerKind::EwfImage;
  std::unique_ptr<MemberSource> source =
      disk ? OpenDiskImage(path, sniffed == ContainerKind::EwfImage)
           : OpenArchive(path, name, sniffed);
  if (!source) return;
  container = true;
  kind = source->kind();
  if (depth == 1) {
    // With a floor of 100 and a ratio of 10, a file of 5 bytes may expand to 100 and one of 20 to
    // 200.
    walk.budget = std::max(walk.limits.expandedFloor, st.size * walk.limits.expandedRatio);
    containerTime = st.modified;
  }
  const MemberVisit visit = [&](const MemberEntry& entry, MemberBytes& bytes) {
    return VisitMember(walk, entry, bytes, depth, shownPrefix, insidePrefix, containerTime, error);
  };
  std::string why;
  // An error that VisitMember has set is kept, as it says why the walk was stopped. The count in
  // "damaged after" covers the whole tree so far.
  if (!source->Walk(visit, walk.budget, walk.expanded, why) && error.empty()) {
    error = "damaged after " + std::to_string(walk.members) + " members: " + why;
    if (walk.expanded > walk.budget) error = why + "; the rest left out";
  }
  // A source can end without failing though the budget is spent, as when a nested container
  // overran it and VisitMember stopped the walk.
  if (error.empty() && walk.expanded > walk.budget) {
    error = "expands to more than " + MiB(walk.budget) + "; the rest left out";
  }
}

}  // namespace

ContainerWalk WalkContainer(const std::string& path, ScratchSpace& scratch,
                            const ContainerLimits& limits) {
  ContainerWalk result;
  // Records go straight into `result.members` through the reference; budget, expanded and members
  // start at 0.
  Walk walk{scratch, limits, 0, 0, 0, result.members};
  // The container's own time, for members that keep none, comes from the
  // file as opened.
  WalkInside(walk, path, platform::NameOf(platform::PathOf(path).filename()), 1, "", "", 0,
             result.container, result.kind, result.error);
  return result;
}

}  // namespace pfsconv
