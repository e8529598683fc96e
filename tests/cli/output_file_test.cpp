#include "base/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sample_documents.h"

namespace pfsconv {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The callback returns the stream's state and leaves its own error string alone, so a message in
// `error` comes from WriteOutputFile itself.
bool Write(const std::string& target, const std::string& text, std::string& error) {
  return WriteOutputFile(
      target, [&](std::ostream& out, std::string&) { return static_cast<bool>(out << text); },
      error);
}

// Follows links, unlike the lstat in the test below. The result includes the file type bits, so
// callers mask it with 07777 or test it with S_ISCHR.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// A directory is iterated in no particular order, hence the sort. Names starting with a dot are
// included.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteOutputFile, WritesIntoWhatTheTargetIs) {
  ScratchDir dir;
  const std::string d = dir.path() + "/";
  std::string kept = dir.Write("kept", "old");
  ::chmod(kept.c_str(), 0600);
  std::string linked = dir.Write("linked", "old");
  ::chmod(linked.c_str(), 0640);
  fs::create_symlink("linked", d + "link");
  fs::create_symlink("/dev/null", d + "null");
  fs::create_symlink("nowhere", d + "dangling");
  ASSERT_EQ(::mkfifo((d + "fifo").c_str(), 0600), 0);
  std::string fromFifo;
  // Opening a fifo to write blocks until someone opens it to read, so the reader needs its own
  // thread. Slurp there returns once the writing end is closed.
  std::thread reader([&] { fromFifo = Slurp(d + "fifo"); });

  struct Case {
    std::string target;
    bool ok;
    std::string file;  // where the text lands, "" where it cannot be read back
    mode_t type;       // of `target` afterwards, as lstat sees it
    mode_t mode;       // of `file` afterwards
  };
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the new files are expected as 0666 & ~022 = 0644.
  const mode_t mask = [] {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  const Case cases[] = {
      {d + "new", true, d + "new", S_IFREG, 0666 & ~mask},
      {d + "sub/new", true, d + "sub/new", S_IFREG, 0666 & ~mask},
      {kept, true, kept, S_IFREG, 0600},          // replaced, keeping its mode
      {d + "link", true, linked, S_IFLNK, 0640},  // followed, as cp does
      {d + "null", true, "", S_IFLNK, 0},         // the device is written, not replaced
      {d + "fifo", true, "", S_IFIFO, 0},         // the reader gets the text
      {d + "dangling", false, "", S_IFLNK, 0},    // no file made where it points
      {dir.path(), false, "", S_IFDIR, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Write(c.target, "new text", error), c.ok) << c.target << ": " << error;
    struct stat st {};
    ASSERT_EQ(::lstat(c.target.c_str(), &st), 0) << c.target;
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.target;
    // Rows without a file to read back leave `mode` unused.
    if (!c.file.empty()) {
      EXPECT_EQ(Slurp(c.file), "new text") << c.target;
      EXPECT_EQ(ModeOf(c.file) & 07777, c.mode) << c.target;
    }
  }
  // Joining comes first: until then the thread may still be writing `fromFifo`.
  reader.join();
  EXPECT_EQ(fromFifo, "new text");
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  // Nothing but the files above: no temporary file.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling", "fifo", "kept", "link",
                                                           "linked", "new", "null", "sub"}));
}

TEST(WriteOutputFile, AFailedWriteLeavesTheOldFileAndNothingElse) {
  ScratchDir dir;
  std::string kept = dir.Write("kept", "old");
  std::string error;
  // Fails after some output has been produced, so the test covers a partly written file and not
  // just an empty one.
  auto half = [](std::ostream& out, std::string& why) {
    out << "half";
    why = "the generator failed";
    return false;
  };
  EXPECT_FALSE(WriteOutputFile(kept, half, error));
  EXPECT_EQ(error, "the generator failed");
  EXPECT_FALSE(WriteOutputFile(dir.path() + "/new", half, error));
  EXPECT_EQ(Slurp(kept), "old");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"kept"});
  // A full device names the system's reason.
  std::filesystem::create_symlink("/dev/full", dir.path() + "/full");
  EXPECT_FALSE(Write(dir.path() + "/full", "text", error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
}

// A temporary file is removed when the process that made it on this machine
// and in this PID namespace is gone, or when it is another machine's, another
// namespace's or an earlier version's and untouched for a day: on a shared
// folder another machine's process id says nothing here.
TEST(WriteOutputFile, RemovesTheTemporaryFilesOfARunThatIsGone) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string mine = TemporaryName();
  // ".pfsconv-" TOKEN "-" PID "-" SERIAL: this machine's token, 16 digits.
  const std::string token = mine.substr(9, 16);
  ASSERT_NE(token, std::string(16, '0')) << "no boot id or PID namespace to tell this machine by";
  const std::string dead = ".pfsconv-" + token + "-" + std::to_string(gone) + "-0";
  const std::string elsewhere = ".pfsconv-" + std::string(token[0] == 'f' ? "e" : "f") +
                                token.substr(1) + "-" + std::to_string(gone) + "-0";
  const std::string earlier = ".pfsconv-" + std::to_string(gone) + "-0";
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const struct {
    std::string name;
    std::int64_t age;
    bool stale;
  } cases[] = {
      {mine, 2 * kDay, false},  // this run's own, however old
      {dead, 0, true},
      {dead + "-AbC123", 0, true},    // made by mkstemp where no unnamed file can be
      {elsewhere, kDay - 60, false},  // another machine's: its writer may still run
      {elsewhere, kDay, true},
      {earlier, kDay - 60, false},  // the previous version's, from any machine
      {earlier + "-AbC123", kDay, true},
      {".pfsconv-AbC123", kDay - 60, false},  // an earlier version's: may be being written
      {".pfsconv-AbC123", kDay, true},
      {".pfsconv-AbC12", 2 * kDay, false},
      {".pfsconv-AbC1234", 2 * kDay, false},
      {".pfsconv- 123-0", 2 * kDay, false},
      {"letter.txt", 2 * kDay, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStaleTemporary(c.name, c.age), c.stale) << c.name;

  ScratchDir dir;
  dir.Write(mine, "being written");
  dir.Write(dead, "left by a kill");
  dir.Write(elsewhere, "being written on another machine");
  dir.Write(".pfsconv-Old123", "left by an earlier version");
  dir.Write(".pfsconv-New123", "being written by an earlier version");
  const std::string old = dir.path() + "/.pfsconv-Old123";
  struct timespec times[2] = {{std::time(nullptr) - 2 * kDay, 0},
                              {std::time(nullptr) - 2 * kDay, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
  std::string error;
  ASSERT_TRUE(Write(dir.path() + "/out.txt", "text", error)) << error;
  std::vector<std::string> kept = {mine, elsewhere, ".pfsconv-New123", "out.txt"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir.path()), kept);
}

}  // namespace
}  // namespace pfsconv
