// The scratch space of a run, made when first needed and removed whole.
#include "containers/scratch_space.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/host_file.h"
#include "platform/files.h"

namespace pfsconv {

ScratchSpace::ScratchSpace(std::uint64_t budget) : budget_(budget) {}

ScratchSpace::~ScratchSpace() { RemoveAll(); }

int ScratchSpace::Create(std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    std::string name = platform::MakeScratchFolder("pfsconv-members-");
    if (name.empty()) {
      error = "cannot make a scratch folder in " + ScratchFolder() + ": " + std::strerror(errno);
      return -1;
    }
    folder_ = name;
  }
  // Names of our own: a member's name never reaches the file system here.
  path = folder_ + "/" + std::to_string(next_++);
  int fd = platform::CreateNewFile(path);
  if (fd < 0) error = "cannot make a scratch file: " + std::string(std::strerror(errno));
  return fd;
}

bool ScratchSpace::Reserve(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (bytes > budget_ - used_) return false;
  used_ += bytes;
  return true;
}

void ScratchSpace::Remove(const std::string& path, std::uint64_t reserved) {
  platform::RemoveFile(path);
  std::lock_guard lock(mutex_);
  used_ -= std::min(used_, reserved);
}

void ScratchSpace::RemoveAll() {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(platform::PathOf(folder_), ec);
  folder_.clear();
  used_ = 0;
}

}  // namespace pfsconv
