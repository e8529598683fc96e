// Small documents written byte by byte from their layouts, for tests that
// need a real file, and a scratch directory to put them in.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace pfsconv::testing {

// Layout 1 or 2 ("WRD PC" with the version digit): margins at columns 11 and
// 71 (1-based), a left stop at column 15, and `body` after the text start.
std::string WriteDocument(int version, std::string_view header, std::string_view footer,
                          std::string_view body);

// The same for layouts 1 to 5, named by their identification bytes at offset
// 641: "WRD PC1", "WRD PC2", "IBM   ", "TYPE 3" (layout 4) or "TYPE 4" (5).
std::string LayoutDocument(std::string_view signature, std::string_view header,
                           std::string_view footer, std::string_view body);

// The 512-byte header of a layout-6 document, margins at columns 11 and 71,
// followed by `body`.
std::string FirstChoiceDocument(char generation, std::string_view body);

// The whole content of a file; empty when it cannot be read.
std::string Slurp(const std::string& path);

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file below the directory and answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// TMPDIR set for a test's length.
class ScratchFolderIs {
 public:
  explicit ScratchFolderIs(const std::string& folder) {
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScratchFolderIs() {
    if (was_) {
      ::setenv("TMPDIR", was_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ScratchFolderIs(const ScratchFolderIs&) = delete;
  ScratchFolderIs& operator=(const ScratchFolderIs&) = delete;

 private:
  std::optional<std::string> was_;
};

}  // namespace pfsconv::testing
