// Zip packages (ODF, EPUB): each member deflated as its bytes come, the
// archive written to the output once every member is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace pfsconv {

class ZipMember {
 public:
  // stored: kept uncompressed, as both formats want of "mimetype".
  explicit ZipMember(std::string name, bool stored = false);
  ZipMember(std::string name, std::string_view data, bool stored = false);
  ZipMember(ZipMember&&) noexcept;
  ZipMember& operator=(ZipMember&&) noexcept;
  ~ZipMember();

  void Append(std::string_view bytes);
  const std::string& name() const { return name_; }

 private:
  friend bool WriteZip(const std::vector<ZipMember*>& members, std::ostream& out,
                       std::string& error);
  int Deflate(int flush);
  bool Finish(std::string& error);

  std::string name_;
  bool stored_;
  std::string pending_;  // bytes not yet given to deflate
  std::string data_;     // the member's bytes as the archive holds them
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
  std::unique_ptr<z_stream_s> z_;  // while deflating
  bool finished_ = false;
};

// Finishes the members and writes the archive to out, the members in the
// given order, each dated 2000-01-01 00:00 so that the same document gives
// the same bytes. False with a message on failure.
bool WriteZip(const std::vector<ZipMember*>& members, std::ostream& out, std::string& error);

}  // namespace pfsconv
