// Disk images through The Sleuth Kit: a file system at the start (a FAT
// floppy), or a partition table and a file system in each partition; raw
// images, and EWF where the library was built with it.
#include <tsk/libtsk.h>

#include <vector>

#include "containers/member_source.h"

namespace pfsconv {
namespace {

std::string TskReason() {
  const char* why = tsk_error_get();
  std::string reason = why != nullptr ? why : "damaged";
  tsk_error_reset();
  return reason;
}

struct ImageClose {
  void operator()(TSK_IMG_INFO* img) const { tsk_img_close(img); }
};
struct FsClose {
  void operator()(TSK_FS_INFO* fs) const { tsk_fs_close(fs); }
};
struct VsClose {
  void operator()(TSK_VS_INFO* vs) const { tsk_vs_close(vs); }
};
using FsPtr = std::unique_ptr<TSK_FS_INFO, FsClose>;

class FileBytes : public MemberBytes {
 public:
  FileBytes(TSK_FS_FILE* file, std::uint64_t size, std::uint64_t budget, std::uint64_t& expanded)
      : file_(file), size_(size), budget_(budget), expanded_(expanded) {}
  long Read(void* buffer, std::size_t size, std::string& error) override {
    if (at_ >= size_) return 0;
    if (expanded_ > budget_) {
      error = "more than " + std::to_string(budget_ >> 20) + " MiB read";
      return -1;
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - at_));
    ssize_t got = tsk_fs_file_read(file_, static_cast<TSK_OFF_T>(at_), static_cast<char*>(buffer),
                                   size, TSK_FS_FILE_READ_FLAG_NONE);
    if (got <= 0) {
      error = got < 0 ? TskReason() : "the file system ends inside the file";
      return -1;
    }
    at_ += static_cast<std::uint64_t>(got);
    expanded_ += static_cast<std::uint64_t>(got);
    return static_cast<long>(got);
  }

 private:
  TSK_FS_FILE* file_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
  std::uint64_t budget_;
  std::uint64_t& expanded_;
};

// One file system, and where its paths go below the image.
struct Volume {
  FsPtr fs;
  std::string prefix;  // "" for a file system at the start; "partition2/" in a partitioned disk
};

struct WalkState {
  const MemberVisit* visit;
  const std::string* prefix;
  std::uint64_t budget;
  std::uint64_t* expanded;
  bool stopped = false;
};

TSK_WALK_RET_ENUM Visit(TSK_FS_FILE* file, const char* path, void* context) {
  auto& state = *static_cast<WalkState*>(context);
  if (file->name == nullptr || file->meta == nullptr || TSK_FS_ISDOT(file->name->name)) {
    return TSK_WALK_CONT;
  }
  // Regular files only: the library's own virtual ones ($FAT1, $MBR) are
  // no member of the disk.
  if (file->meta->type != TSK_FS_META_TYPE_REG || file->name->type != TSK_FS_NAME_TYPE_REG) {
    return TSK_WALK_CONT;
  }
  MemberEntry member;
  member.path = *state.prefix + (path != nullptr ? path : "") + file->name->name;
  member.size = file->meta->size > 0 ? static_cast<std::uint64_t>(file->meta->size) : 0;
  member.modified = file->meta->mtime;
  member.modifiedKnown = file->meta->mtime != 0;
  member.deleted = (file->name->flags & TSK_FS_NAME_FLAG_UNALLOC) != 0;
  FileBytes bytes(file, member.size, state.budget, *state.expanded);
  if (!(*state.visit)(member, bytes)) {
    state.stopped = true;
    return TSK_WALK_STOP;
  }
  return TSK_WALK_CONT;
}

class DiskImageSource : public MemberSource {
 public:
  std::string kind() const override { return kind_; }

  bool Open(const std::string& path, bool ewf) {
    tsk_error_reset();
    // The kind the first bytes named: the library's own guessing would try
    // every image format it knows on each file.
    img_.reset(
        tsk_img_open_utf8_sing(path.c_str(), ewf ? TSK_IMG_TYPE_EWF_EWF : TSK_IMG_TYPE_RAW, 0));
    if (!img_) return false;
    // A file system from the first sector (a floppy), else a partition table.
    if (FsPtr fs(tsk_fs_open_img(img_.get(), 0, TSK_FS_TYPE_DETECT)); fs) {
      kind_ = std::string(tsk_fs_type_toname(fs->ftype)) + " file system";
      volumes_.push_back({std::move(fs), ""});
      return true;
    }
    tsk_error_reset();
    std::unique_ptr<TSK_VS_INFO, VsClose> vs(tsk_vs_open(img_.get(), 0, TSK_VS_TYPE_DETECT));
    if (!vs) {
      tsk_error_reset();
      return false;
    }
    // The partitions counted from 1 in the table's order, as a user numbers them.
    unsigned number = 0;
    for (TSK_PNUM_T i = 0; i < vs->part_count; ++i) {
      const TSK_VS_PART_INFO* part = tsk_vs_part_get(vs.get(), i);
      if (part == nullptr || (part->flags & TSK_VS_PART_FLAG_ALLOC) == 0) continue;
      ++number;
      FsPtr fs(tsk_fs_open_img(img_.get(), static_cast<TSK_OFF_T>(part->start) * vs->block_size,
                               TSK_FS_TYPE_DETECT));
      tsk_error_reset();
      if (fs) volumes_.push_back({std::move(fs), "partition" + std::to_string(number) + "/"});
    }
    kind_ = std::string(tsk_vs_type_toname(vs->vstype)) + " partitioned disk";
    return !volumes_.empty();
  }

  bool Walk(const MemberVisit& visit, std::uint64_t budget, std::uint64_t& expanded,
            std::string& error) override {
    for (Volume& volume : volumes_) {
      WalkState state{&visit, &volume.prefix, budget, &expanded};
      // Deleted names too, which the walk's caller lists or leaves; not the
      // library's folder of orphans, which has no names to place them by.
      const auto flags = static_cast<TSK_FS_DIR_WALK_FLAG_ENUM>(
          TSK_FS_DIR_WALK_FLAG_ALLOC | TSK_FS_DIR_WALK_FLAG_UNALLOC | TSK_FS_DIR_WALK_FLAG_RECURSE |
          TSK_FS_DIR_WALK_FLAG_NOORPHAN);
      if (tsk_fs_dir_walk(volume.fs.get(), volume.fs->root_inum, flags, Visit, &state) != 0 &&
          !state.stopped) {
        error = TskReason();
        return false;
      }
      if (state.stopped) return true;
    }
    return true;
  }

 private:
  std::unique_ptr<TSK_IMG_INFO, ImageClose> img_;
  std::vector<Volume> volumes_;  // closed before the image
  std::string kind_;
};

}  // namespace

std::unique_ptr<MemberSource> OpenDiskImage(const std::string& path, bool ewf) {
  auto source = std::make_unique<DiskImageSource>();
  if (!source->Open(path, ewf)) return nullptr;
  return source;
}

}  // namespace pfsconv
