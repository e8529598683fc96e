// Archives through libarchive: zip, tar, 7z, cpio and ISO 9660, each perhaps
// in a compressed stream, and a compressed stream of one file.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <string_view>

#include "containers/member_source.h"

namespace pfsconv {
namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

std::string ReasonOf(archive* a) {
  const char* why = archive_error_string(a);
  return why != nullptr ? why : "damaged";
}

class ArchiveSource;

class ArchiveBytes : public MemberBytes {
 public:
  ArchiveBytes(archive* a, std::uint64_t budget, std::uint64_t& expanded)
      : a_(a), budget_(budget), expanded_(expanded) {}
  long Read(void* buffer, std::size_t size, std::string& error) override {
    if (expanded_ > budget_) {
      error = "expands to more than " + std::to_string(budget_ >> 20) + " MiB";
      return -1;
    }
    la_ssize_t got = archive_read_data(a_, buffer, size);
    if (got < 0) {
      error = ReasonOf(a_);
      return -1;
    }
    expanded_ += static_cast<std::uint64_t>(got);
    return static_cast<long>(got);
  }

 private:
  archive* a_;
  std::uint64_t budget_;
  std::uint64_t& expanded_;
};

class ArchiveSource : public MemberSource {
 public:
  ArchiveSource(ArchivePtr a, std::string name) : a_(std::move(a)), name_(std::move(name)) {}

  std::string kind() const override { return kind_; }

  bool Open(const std::string& path) {
    if (archive_read_open_filename(a_.get(), path.c_str(), 64 << 10) != ARCHIVE_OK) return false;
    // The first header says whether any format read it at all.
    const int first = archive_read_next_header(a_.get(), &entry_);
    if (first == ARCHIVE_FATAL) return false;
    pending_ = first;
    // A zip that starts with "mimetype" is a package (ODT, EPUB: our own
    // outputs among them), one document of another kind, not a folder.
    if (first == ARCHIVE_OK && archive_format(a_.get()) == ARCHIVE_FORMAT_ZIP) {
      const char* name = archive_entry_pathname(entry_);
      if (name != nullptr && std::string_view(name) == "mimetype") return false;
    }
    const char* format = archive_format_name(a_.get());
    kind_ = std::string(format != nullptr ? format : "archive") + " archive";
    if (archive_format(a_.get()) == ARCHIVE_FORMAT_RAW) {
      const char* filter = archive_filter_name(a_.get(), 0);
      kind_ = std::string(filter != nullptr ? filter : "compressed") + " stream";
    }
    return true;
  }

  bool Walk(const MemberVisit& visit, std::uint64_t budget, std::uint64_t& expanded,
            std::string& error) override {
    archive* a = a_.get();
    // Skipping a member seeks where nothing is compressed around it; else
    // it is read, and what that makes counts.
    const bool streamed = archive_filter_count(a) > 1;
    const bool seeks = !streamed && archive_format(a) != ARCHIVE_FORMAT_7ZIP;
    for (int status = pending_;; status = archive_read_next_header(a, &entry_)) {
      if (streamed)
        expanded = std::max(expanded, static_cast<std::uint64_t>(archive_filter_bytes(a, 0)));
      if (expanded > budget) {
        error = "expands to more than " + std::to_string(budget >> 20) + " MiB";
        return false;
      }
      if (status == ARCHIVE_EOF) return true;
      if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) {
        error = ReasonOf(a);
        return false;
      }
      // Directories, links (followed nowhere), devices: no member to read.
      if (archive_entry_filetype(entry_) != AE_IFREG || archive_entry_hardlink(entry_) != nullptr) {
        continue;
      }
      MemberEntry member;
      const char* stored = archive_entry_pathname(entry_);
      member.path = stored != nullptr ? stored : "";
      if (archive_format(a) == ARCHIVE_FORMAT_RAW) {
        // A compressed stream's one file: the stream's name without its extension.
        std::filesystem::path name(name_);
        member.path = name.has_extension() ? name.stem().string() : name_ + ".data";
      }
      member.sizeKnown = archive_entry_size_is_set(entry_) != 0;
      member.size = member.sizeKnown ? static_cast<std::uint64_t>(archive_entry_size(entry_)) : 0;
      member.modifiedKnown = archive_entry_mtime_is_set(entry_) != 0;
      member.modified = member.modifiedKnown ? archive_entry_mtime(entry_) : 0;
      ArchiveBytes bytes(a, budget, expanded);
      if (!visit(member, bytes)) return true;
      if (seeks) continue;  // the next header skips what was not read
      char discard[64 << 10];
      for (;;) {
        long got = bytes.Read(discard, sizeof discard, error);
        if (got < 0) return false;
        if (got == 0) break;
      }
    }
  }

 private:
  ArchivePtr a_;
  std::string name_;
  std::string kind_;
  archive_entry* entry_ = nullptr;
  int pending_ = ARCHIVE_OK;
};

}  // namespace

std::unique_ptr<MemberSource> OpenArchive(const std::string& path, const std::string& name,
                                          ContainerKind kind) {
  ArchivePtr a(archive_read_new());
  if (!a) return nullptr;
  // Formats and filters by name, each within the library: a filter that
  // would run an outside program (ARCHIVE_WARN) is a reason to read none.
  int (*const supports[])(archive*) = {
      archive_read_support_format_zip,      archive_read_support_format_tar,
      archive_read_support_format_7zip,     archive_read_support_format_cpio,
      archive_read_support_format_iso9660,  archive_read_support_filter_gzip,
      archive_read_support_filter_bzip2,    archive_read_support_filter_xz,
      archive_read_support_filter_lzma,     archive_read_support_filter_zstd,
      archive_read_support_filter_compress, archive_read_support_filter_lzip,
  };
  for (auto support : supports) {
    if (support(a.get()) != ARCHIVE_OK) return nullptr;
  }
  // One file compressed alone (letter.pfs.gz), only where a compressed
  // stream was seen: the raw format takes any bytes at all.
  if (kind == ContainerKind::Compressed && archive_read_support_format_raw(a.get()) != ARCHIVE_OK) {
    return nullptr;
  }
  auto source = std::make_unique<ArchiveSource>(std::move(a), name);
  if (!source->Open(path)) return nullptr;
  return source;
}

}  // namespace pfsconv
