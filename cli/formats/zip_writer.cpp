// Zip packages with fixed member times, through libzip.
#include "formats/zip_writer.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace pfsconv {
namespace {

// libzip stores member times as local DOS time, so go through mktime to get
// the same stamp in every time zone.
time_t FixedMemberTime() {
  std::tm tm{};
  tm.tm_year = 100;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string ZipMessage(zip_error_t* err) {
  std::string message = zip_error_strerror(err);
  zip_error_fini(err);
  return message;
}

}  // namespace

bool WriteZip(const std::vector<ZipMember>& members, std::string& bytes, std::string& error) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (buffer == nullptr) {
    error = "cannot create zip buffer: " + ZipMessage(&err);
    return false;
  }
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep_buffer(buffer, zip_source_free);
  zip_source_keep(buffer);  // so that it survives zip_close and can be read back
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  if (archive == nullptr) {
    zip_source_free(buffer);  // undo the keep
    error = "cannot create zip archive: " + ZipMessage(&err);
    return false;
  }
  const time_t stamp = FixedMemberTime();
  for (const ZipMember& member : members) {
    zip_source_t* data = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
    zip_int64_t index = data == nullptr ? -1
                                        : zip_file_add(archive, member.name.c_str(), data,
                                                       ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      if (data != nullptr) zip_source_free(data);
      error = "cannot add " + member.name + " to zip: " + zip_strerror(archive);
      zip_discard(archive);
      return false;
    }
    auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, i, member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) !=
            0 ||
        zip_file_set_mtime(archive, i, stamp, 0) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
      error = "cannot set zip member " + member.name + ": " + zip_strerror(archive);
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    error = std::string("cannot write zip: ") + zip_strerror(archive);
    zip_discard(archive);
    return false;
  }

  zip_stat_t stat;
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
    error = "cannot read zip back: " + std::string(zip_error_strerror(zip_source_error(buffer)));
    return false;
  }
  bytes.resize(stat.size);
  zip_int64_t got = zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
    error = "cannot read zip back";
    return false;
  }
  return true;
}

}  // namespace pfsconv
