// DROID's CSV export: every field quoted, a row for each folder and
// container above a file before the file's own, each row's PARENT_ID the ID
// of the row it lies in. A member's URI is its container's behind the
// container's scheme, "zip:file:/disk.zip!/LETTERS/BRIEF.PFS"; members have
// no FILE_PATH, as they are no file on the disk. Times are UTC, in DROID's
// form without a zone.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>

#include "driver/identify_records.h"
#include "identify/document_types.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace pfsconv {
namespace {

// The export's columns, in its order.
enum Column {
  kId,
  kParentId,
  kUri,
  kFilePath,
  kName,
  kMethod,
  kStatus,
  kSize,
  kType,
  kExt,
  kLastModified,
  kExtensionMismatch,
  kHash,
  kFormatCount,
  kPuid,
  kMimeType,
  kFormatName,
  kFormatVersion,
  kColumns
};
constexpr const char* kHeader[kColumns] = {
    "ID",     "PARENT_ID",    "URI",  "FILE_PATH", "NAME",          "METHOD",
    "STATUS", "SIZE",         "TYPE", "EXT",       "LAST_MODIFIED", "EXTENSION_MISMATCH",
    "HASH",   "FORMAT_COUNT", "PUID", "MIME_TYPE", "FORMAT_NAME",   "FORMAT_VERSION"};

using Fields = std::array<std::string, kColumns>;

std::string Line(const Fields& row) {
  std::string line;
  for (const std::string& field : row) {
    line += line.empty() ? "\"" : ",\"";
    for (char c : field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += "\"";
  }
  return line + "\n";
}

// A path's bytes in a URI: what a URI path may hold as it is, the rest
// percent-escaped (UTF-8 names byte by byte).
std::string UriPath(const std::string& path) {
  static constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 && u < 0x80) {
      uri += c;
    } else if (kKept.find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    }
  }
  return uri;
}

// "2001-02-03T04:05:06Z" as DROID writes it, "2001-02-03T04:05:06".
std::string DroidTime(std::string utc) {
  if (!utc.empty() && utc.back() == 'Z') utc.pop_back();
  return utc;
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The absolute form of a path as given, below `cwd` when relative, "."
// and ".." taken out, with no separator at its end.
fs::path Absolute(const fs::path& cwd, const std::string& path) {
  fs::path absolute = (cwd / platform::PathOf(path)).lexically_normal();
  if (absolute.filename().empty() && absolute.has_relative_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

// The absolute path of a file as a file: URI, "file:/C:/DOCS/A.PFS" on Windows.
std::string FileUri(std::string path) {
  if constexpr (fs::path::preferred_separator == '\\')
    std::replace(path.begin(), path.end(), '\\', '/');
  return "file:" + UriPath(path.front() == '/' ? path : "/" + path);
}

// The URI scheme of a container, from what its library calls it; a
// container inside another, whose kind the record does not keep, by its
// name's extension.
std::string Scheme(const std::string& kind, const std::string& name) {
  std::string k;
  for (char c : kind.empty() ? Extension(name) : kind) {
    k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::pair<std::string_view, std::string_view> schemes[] = {
      {"7-zip", "7z"},  {"7z", "7z"},     {"zip", "zip"}, {"tar", "tar"},     {"iso", "iso"},
      {"cpio", "cpio"}, {"gzip", "gzip"}, {"gz", "gzip"}, {"bzip2", "bzip2"}, {"xz", "xz"},
      {"fat", "fat"},   {"ntfs", "ntfs"}, {"ext", "ext"}, {"img", "fat"},     {"ima", "fat"},
  };
  for (const auto& [word, scheme] : schemes) {
    if (k.find(word) != std::string::npos) return std::string(scheme);
  }
  return "archive";
}

class DroidRecords : public IdentifyRecords {
 public:
  explicit DroidRecords(const HashChoice* hash) : hash_(hash) {}

  std::string Head() override {
    Fields header;
    for (int i = 0; i < kColumns; ++i) header[i] = kHeader[i];
    return Line(header);
  }

  std::string Row(const IdentifyReport& r) override {
    std::string text;
    const std::string onDisk = r.container.empty() ? r.path : r.container;
    const fs::path absolute = Absolute(cwd_, onDisk);
    // The folders from the one walked down to the file's.
    std::string parent;
    if (!r.walkedFrom.empty() && IsFolder(r.walkedFrom)) {
      const fs::path top = Absolute(cwd_, r.walkedFrom);
      fs::path folder = top;
      parent = FolderRow(folder, "", text);
      for (const fs::path& part : absolute.parent_path().lexically_relative(top)) {
        if (part == ".") continue;
        folder /= part;
        parent = FolderRow(folder, parent, text);
      }
    }
    const std::string path = platform::NameOf(absolute);
    std::string uri = FileUri(path);
    if (!r.container.empty()) {
      // The container, then the folders and containers inside it.
      parent = ContainerRow(path, uri, parent, text);
      std::string scheme = Scheme(r.containerKind, path);
      std::string inside = r.member;
      for (std::size_t from = 0;;) {
        const std::size_t nested = inside.find("!/", from);
        const std::size_t end = nested == std::string::npos ? inside.size() : nested;
        for (std::size_t slash = inside.find('/', from); slash < end;
             slash = inside.find('/', slash + 1)) {
          const std::string folder = uri + "!/" + UriPath(inside.substr(from, slash + 1 - from));
          parent = InsideRow(scheme + ":" + folder, inside.substr(from, slash - from), "Folder",
                             parent, text);
        }
        if (nested == std::string::npos) break;
        const std::string name = inside.substr(from, nested - from);
        uri = scheme + ":" + uri + "!/" + UriPath(name);
        parent = InsideRow(uri, name, "Container", parent, text);
        scheme = Scheme({}, name);
        from = nested + 2;
      }
      inside = inside.substr(inside.rfind("!/") == std::string::npos ? 0 : inside.rfind("!/") + 2);
      uri = scheme + ":" + uri + "!/" + UriPath(inside);
    }
    return text + FileRow(r, uri, r.container.empty() ? path : "", parent);
  }

 private:
  bool IsFolder(const std::string& path) {
    auto [it, added] = folders_.try_emplace(path, false);
    if (added) {
      platform::FileFacts facts;
      it->second = platform::Facts(path, facts) && facts.directory;
    }
    return it->second;
  }

  // The ID of the row with `uri`, after writing the row if it is new.
  std::string Once(const std::string& uri, Fields row, std::string& text) {
    auto [it, added] = ids_.try_emplace(uri, std::string());
    if (added) {
      it->second = std::to_string(++last_);
      row[kId] = it->second;
      row[kUri] = uri;
      text += Line(row);
    }
    return it->second;
  }

  // A folder's or a container's row: `path` on the disk, empty inside a
  // container, which keeps no time or size for its folders.
  static Fields PlaceRow(const char* type, const std::string& name, const std::string& path,
                         const std::string& parent) {
    const bool folder = std::string_view(type) == "Folder";
    Fields row{};
    row[kParentId] = parent;
    row[kFilePath] = path;
    row[kName] = BaseName(name);
    row[kStatus] = "Done";
    row[kType] = type;
    if (!folder) row[kExt] = Extension(row[kName]);
    row[kExtensionMismatch] = "false";
    if (!folder) row[kFormatCount] = "0";
    platform::FileFacts facts;
    if (!path.empty() && platform::Facts(path, facts)) {
      if (!folder) row[kSize] = std::to_string(facts.size);
      row[kLastModified] = DroidTime(UtcTime(facts.modified));
    }
    return row;
  }

  std::string FolderRow(const fs::path& folder, const std::string& parent, std::string& text) {
    const std::string path = platform::NameOf(folder);
    const std::string uri = FileUri(path) + "/";
    if (const auto it = ids_.find(uri); it != ids_.end()) return it->second;
    return Once(uri, PlaceRow("Folder", path, path, parent), text);
  }

  std::string ContainerRow(const std::string& path, const std::string& uri,
                           const std::string& parent, std::string& text) {
    if (const auto it = ids_.find(uri); it != ids_.end()) return it->second;
    Fields row = PlaceRow("Container", path, path, parent);
    if (hash_) {
      std::string ignored;
      row[kHash] = FileHexDigest(path, ignored, hash_->kind).value_or("");
    }
    return Once(uri, row, text);
  }

  std::string InsideRow(const std::string& uri, const std::string& name, const char* type,
                        const std::string& parent, std::string& text) {
    return Once(uri, PlaceRow(type, name, "", parent), text);
  }

  std::string FileRow(const IdentifyReport& r, const std::string& uri, const std::string& path,
                      const std::string& parent) {
    const DocumentType* type = r.recognised ? FindDocumentType(r.signature.typeId) : nullptr;
    Fields row{};
    row[kId] = std::to_string(++last_);
    row[kParentId] = parent;
    row[kUri] = uri;
    row[kFilePath] = path;
    const std::string& shownName = r.container.empty() ? r.path : r.member;
    row[kName] = BaseName(shownName);
    row[kMethod] = type != nullptr ? "Signature" : "";
    row[kStatus] = r.readable ? "Done" : "Error";
    if (r.sizeKnown) row[kSize] = std::to_string(r.size);
    row[kType] = "File";
    row[kExt] = Extension(row[kName]);
    row[kLastModified] = DroidTime(r.modified);
    row[kExtensionMismatch] = type != nullptr && row[kExt] != kDocumentExtension ? "true" : "false";
    row[kHash] = r.digest;
    row[kFormatCount] = r.readable ? (type != nullptr ? "1" : "0") : "";
    if (type != nullptr) {
      row[kPuid] = std::string(type->formatId);
      row[kMimeType] = std::string(type->mime);
      row[kFormatName] = r.typeName;
    }
    return Line(row);
  }

  const HashChoice* hash_;
  // Relative paths are below the folder the run started in; asked once,
  // not for every row.
  const fs::path cwd_ = [] {
    std::error_code ec;  // a folder since removed: the paths stay as given
    fs::path cwd = fs::current_path(ec);
    return cwd;
  }();
  std::map<std::string, bool> folders_;     // walked arguments: whether each is a folder
  std::map<std::string, std::string> ids_;  // the ID of each folder's and container's row
  std::size_t last_ = 0;                    // the last ID given
};

}  // namespace

std::unique_ptr<IdentifyRecords> MakeDroidRecords(const HashChoice* hash) {
  return std::make_unique<DroidRecords>(hash);
}

}  // namespace pfsconv
