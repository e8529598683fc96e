// Zip packages (ODF, EPUB) built in memory with libzip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pfsconv {

struct ZipMember {
  std::string name;
  std::string_view data;  // must outlive WriteZip
  bool stored = false;    // stored uncompressed, as both formats want of "mimetype"
};

// The members in the given order, each dated 2000-01-01 00:00 so that the
// same document gives the same bytes. False with a message on failure.
bool WriteZip(const std::vector<ZipMember>& members, std::string& bytes, std::string& error);

}  // namespace pfsconv
