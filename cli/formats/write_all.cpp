// Writing a finished output to a stream.
#include "formats/write_all.h"

namespace pfsconv {

bool WriteAll(std::ostream& out, std::string_view bytes, std::string& error) {
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    error = "write failed";
    return false;
  }
  return true;
}

}  // namespace pfsconv
