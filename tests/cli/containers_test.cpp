// Disk images and archives as inputs: each format's members as a folder's
// files, deleted documents, and the bounds a hostile container meets. The
// images and archives are made here by the tools users make them with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "containers/container_walk.h"
#include "containers/member_path.h"
#include "driver/inputs.h"
#include "identify/hex_digest.h"
#include "sample_documents.h"

namespace pfsconv {
namespace {

using testing::ScratchDir;
using testing::Slurp;
using testing::WriteDocument;

// Runs a shell command in `dir`; the test fails when it does.
void Shell(const ScratchDir& dir, const std::string& command) {
  const std::string line =
      "cd '" + dir.path() + "' && export MTOOLS_SKIP_CHECK=1 && (" + command + ") >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << command;
}

// "shown" for a document, "shown -" for a file that is no document, with
// " deleted" or " error: ..." after it; sorted, since archivers order
// members as they find them.
std::vector<std::string> Listing(const ContainerWalk& walk) {
  std::vector<std::string> lines;
  for (const ContainerMember& m : walk.members) {
    std::string line = m.shown + (m.document ? "" : " -") + (m.deleted ? " deleted" : "");
    if (!m.error.empty()) line += " error: " + m.error;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() + "/in/sub");
    doc_ = WriteDocument(2, "", "", "\rHello.\r\x0e");
    dir_.Write("in/a.pfs", doc_);
    dir_.Write("in/sub/b.pfs", WriteDocument(1, "", "", "\rB.\r\x0e"));
    dir_.Write("in/notes.txt", "no document\n");
    Shell(dir_, "touch -d '2001-02-03 04:05:06 UTC' in/a.pfs in/sub/b.pfs in/notes.txt");
  }

  ContainerWalk Walk(const std::string& name, const ContainerLimits& limits = {}) {
    return WalkContainer(dir_.path() + "/" + name, scratch_, limits);
  }

  ScratchDir dir_;
  ScratchSpace scratch_{std::uint64_t{1} << 30};
  std::string doc_;
};

// A FAT floppy with a folder, a file that is no document, and a document
// deleted after it was written.
constexpr const char* kFloppy =
    "mkfs.fat -C floppy.img 1440 && mmd -i floppy.img ::SUB && "
    "mcopy -i floppy.img in/a.pfs ::A.PFS && mcopy -i floppy.img in/sub/b.pfs ::SUB/B.PFS && "
    "mcopy -i floppy.img in/notes.txt ::NOTES.TXT && mcopy -i floppy.img in/a.pfs ::ONE.PFS && "
    "mdel -i floppy.img ::ONE.PFS";

TEST_F(ContainerTest, EveryFormatGivesItsMembersAsAFoldersFiles) {
  const std::vector<std::string> tree = {"C!/a.pfs", "C!/notes.txt -", "C!/sub/b.pfs"};
  struct Case {
    const char* name;
    std::string make;
    std::vector<std::string> members;  // with "C" for the container's name
  };
  const Case cases[] = {
      {"c.zip", "cd in && zip -qr ../c.zip .", tree},
      {"c.tar", "tar cf c.tar -C in .", tree},
      {"c.tgz", "tar czf c.tgz -C in .", tree},
      {"c.tar.xz", "tar cJf c.tar.xz -C in .", tree},
      {"c.7z", "bsdtar --format 7zip -cf c.7z -C in .", tree},
      {"c.iso", "bsdtar --format iso9660 -cf c.iso -C in .", tree},
      {"c.cpio", "cd in && find . -type f | cpio -o -H newc >../c.cpio", tree},
      {"a.pfs.gz", "gzip -c in/a.pfs >a.pfs.gz", {"C!/a.pfs"}},
      {"floppy.img", kFloppy, {"C!/A.PFS", "C!/NOTES.TXT -", "C!/SUB/B.PFS", "C!/_NE.PFS deleted"}},
      // The floppy as an EWF image, acquired as forensic tools do.
      {"floppy.E01",
       "rm -f floppy.img && " + std::string(kFloppy) +
           " && ewfacquirestream -q -t floppy -C c -D d -E 1 -e e -N n "
           "<floppy.img",
       {"C!/A.PFS", "C!/NOTES.TXT -", "C!/SUB/B.PFS", "C!/_NE.PFS deleted"}},
      // A hard disk: a partition table, FAT16 in the first partition and
      // an empty second one.
      {"disk.img",
       "truncate -s 20M disk.img && printf 'label: dos\\nstart=2048, size=18432, "
       "type=6\\nstart=20480, type=83\\n' | sfdisk -q disk.img && "
       "mkfs.fat --offset 2048 -F 16 disk.img 9216 && mmd -i disk.img@@1M ::DOCS && "
       "mcopy -i disk.img@@1M in/a.pfs ::DOCS/A.PFS",
       {"C!/partition1/DOCS/A.PFS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell(dir_, c.make);
    ContainerWalk walk = Walk(c.name);
    EXPECT_TRUE(walk.container);
    EXPECT_EQ(walk.error, "");
    std::vector<std::string> expected;
    for (std::string line : c.members) expected.push_back(line.replace(0, 1, ""));
    std::vector<std::string> found = Listing(walk);
    for (std::string& line : found) line = "!/" + line;
    EXPECT_EQ(found, expected);
    for (const ContainerMember& m : walk.members) {
      // Each document is copied whole, with its own time; the rest is not copied.
      EXPECT_EQ(m.copy.empty(), !m.document) << m.shown;
      if (m.shown == "a.pfs" || m.shown == "A.PFS" || m.shown == "_NE.PFS") {
        EXPECT_EQ(Slurp(m.copy), doc_) << m.shown;
        EXPECT_EQ(m.size, doc_.size());
      }
      if (m.shown == "a.pfs" && std::string(c.name) != "a.pfs.gz") {
        EXPECT_EQ(m.modified, "2001-02-03T04:05:06Z");
        struct stat st {};
        ASSERT_EQ(::stat(m.copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, 981173106);
      }
    }
  }
}

TEST_F(ContainerTest, FilesThatNoLibraryReadsAsAContainerAreNone) {
  // A boot sector's mark with no file system behind it, a zip's mark on
  // text, a document, and text.
  std::string sector(600, 'x');
  sector[510] = '\x55';
  sector[511] = '\xaa';
  dir_.Write("sector.bin", sector);
  dir_.Write("fake.zip", "PK\x03\x04 and then text");
  // A package that starts with its mimetype, as ODT and EPUB do.
  dir_.Write("mimetype", "application/vnd.oasis.opendocument.text");
  Shell(dir_, "zip -q -X -0 package.odt mimetype && zip -q -r package.odt in");
  for (const char* name : {"sector.bin", "fake.zip", "package.odt", "in/a.pfs", "in/notes.txt"}) {
    ContainerWalk walk = Walk(name);
    EXPECT_FALSE(walk.container) << name;
    EXPECT_TRUE(walk.members.empty()) << name;
  }
}

TEST_F(ContainerTest, ContainersInsideContainersToTheirDepth) {
  Shell(dir_,
        std::string(kFloppy) + " && zip -q inner.zip floppy.img && zip -q outer.zip inner.zip");
  EXPECT_EQ(Listing(Walk("outer.zip")),
            (std::vector<std::string>{
                "inner.zip!/floppy.img!/A.PFS", "inner.zip!/floppy.img!/NOTES.TXT -",
                "inner.zip!/floppy.img!/SUB/B.PFS", "inner.zip!/floppy.img!/_NE.PFS deleted"}));
  ContainerLimits shallow;
  shallow.maxDepth = 2;
  EXPECT_EQ(
      Listing(Walk("outer.zip", shallow)),
      (std::vector<std::string>{"inner.zip!/floppy.img - error: a container 3 deep; not opened"}));
  // The copies of the containers inside went when they were walked.
  std::size_t left = 0;
  for (const ContainerMember& m : Walk("outer.zip").members) left += m.copy.empty() ? 0 : 1;
  EXPECT_EQ(left, 3u);
}

TEST_F(ContainerTest, NamesThatLeadOutsideOrLinkElsewhereAreNotTaken) {
  std::filesystem::create_directories(dir_.path() + "/in/deep");
  std::filesystem::create_symlink("/etc/passwd", dir_.path() + "/in/link.pfs");
  Shell(dir_, "cd in/deep && tar -P -cf ../../evil.tar ../a.pfs /" + dir_.path().substr(1) +
                  "/in/sub/b.pfs ../link.pfs");
  ContainerWalk walk = Walk("evil.tar");
  ASSERT_EQ(walk.members.size(), 2u);  // the link is no member
  EXPECT_EQ(walk.members[0].error, "its path leads outside the container; left out");
  EXPECT_TRUE(walk.members[0].copy.empty());
  // An absolute name is placed below the container.
  EXPECT_EQ(walk.members[1].inside, dir_.path().substr(1) + "/in/sub/b.pfs");
  EXPECT_EQ(walk.members[1].error, "");

  const std::pair<const char*, std::optional<std::string>> paths[] = {
      {"a/b.pfs", "a/b.pfs"},   {"/a//./b.pfs", "a/b.pfs"}, {"./x", "x"},
      {"a/../b", std::nullopt}, {"..", std::nullopt},       {"/", std::nullopt},
  };
  for (const auto& [stored, safe] : paths) EXPECT_EQ(SafeMemberPath(stored), safe) << stored;
}

TEST_F(ContainerTest, AHostileContainerMeetsALimitAndSaysWhich) {
  Shell(dir_, "cd in && zip -qr ../c.zip . && cd .. && yes | head -c 8M | gzip >bomb.gz && " +
                  std::string(kFloppy));
  // Too many members: those before the limit are kept.
  ContainerLimits few;
  few.maxMembers = 2;
  ContainerWalk many = Walk("c.zip", few);
  EXPECT_EQ(many.members.size(), 2u);
  EXPECT_EQ(many.error, "more than 2 members; the rest left out");
  // More bytes out than the ratio allows.
  ContainerLimits tight;
  tight.expandedFloor = 1 << 20;
  tight.expandedRatio = 1;
  ContainerWalk bomb = Walk("bomb.gz", tight);
  EXPECT_TRUE(bomb.container);
  EXPECT_EQ(bomb.error.rfind("expands to more than 1 MiB", 0), 0u) << bomb.error;
  // No room for the copies: the document says so, the rest goes on.
  ScratchSpace small(100);
  ContainerWalk full = WalkContainer(dir_.path() + "/floppy.img", small, {});
  ASSERT_EQ(full.members.size(), 4u);
  for (const ContainerMember& m : full.members) {
    EXPECT_EQ(m.error, m.document ? "the scratch space (0 MiB) is full" : "") << m.shown;
  }
  // A document above the size limit is not copied.
  ContainerLimits sized;
  sized.maxDocument = 100;
  for (const ContainerMember& m : Walk("c.zip", sized).members) {
    EXPECT_EQ(m.tooLarge, m.document) << m.shown;
    EXPECT_TRUE(m.copy.empty()) << m.shown;
  }
}

TEST_F(ContainerTest, AFatWhoseChainsLoopEndsTheWalk) {
  // The first folder's cluster chain points back at itself, in both FATs.
  Shell(dir_, std::string(kFloppy) + " && python3 -c \"" +
                  "b=bytearray(open('floppy.img','rb').read())\n"
                  "for o in (512, 512 + 9 * 512):\n"
                  "  b[o + 3] = 2; b[o + 4] &= 0xf0\n"
                  "open('floppy.img','wb').write(b)\"");
  ContainerWalk walk = Walk("floppy.img");
  EXPECT_TRUE(walk.container);
  const std::vector<std::string> found = Listing(walk);
  EXPECT_NE(std::find(found.begin(), found.end(), "A.PFS"), found.end());
}

TEST_F(ContainerTest, DigestsOfMembersThatAreNotCopied) {
  Shell(dir_, "cd in && zip -qr ../c.zip .");
  ContainerLimits hashing;
  hashing.hash = true;
  ContainerWalk walk = Walk("c.zip", hashing);
  auto notes = std::find_if(walk.members.begin(), walk.members.end(),
                            [](const ContainerMember& m) { return m.shown == "notes.txt"; });
  ASSERT_NE(notes, walk.members.end());
  EXPECT_EQ(notes->digest, HexDigest("no document\n"));
  EXPECT_EQ(notes->size, 12u);
}

// The walker hands the members on as inputs below the container's name.
TEST_F(ContainerTest, TheWalkerPlacesMembersBelowTheContainer) {
  Shell(dir_, std::string(kFloppy) + " && mkdir -p disks && mv floppy.img disks/");
  Options options;
  options.inputs = {dir_.path() + "/disks", dir_.path() + "/disks/floppy.img"};
  std::vector<Input> inputs;
  std::string error;
  ScratchSpace scratch(1 << 20);
  ASSERT_TRUE(CollectInputs(options, inputs, error, &scratch)) << error;
  std::vector<std::string> relative;
  for (const Input& in : inputs) {
    ASSERT_TRUE(in.member.has_value());
    EXPECT_EQ(in.member->container, dir_.path() + "/disks/floppy.img");
    relative.push_back(in.relative + (in.member->deleted ? " deleted" : ""));
  }
  // In the disk's order, a folder's files where the folder is; converting,
  // a deleted document is not copied without --deleted.
  EXPECT_EQ(relative,
            (std::vector<std::string>{"floppy.img/SUB/B.PFS", "floppy.img/A.PFS",
                                      "floppy.img/NOTES.TXT", "floppy.img/_NE.PFS deleted",
                                      "SUB/B.PFS", "A.PFS", "NOTES.TXT", "_NE.PFS deleted"}));
  EXPECT_TRUE(inputs[3].path.empty());
  EXPECT_EQ(inputs[1].shown(), dir_.path() + "/disks/floppy.img!/A.PFS");
  EXPECT_EQ(Slurp(inputs[1].path), doc_);
}

}  // namespace
}  // namespace pfsconv
