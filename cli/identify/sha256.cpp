// SHA-256 through the system's library.
#include "identify/sha256.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace pfsconv {
namespace {

// Computes SHA-256 for a file, for bytes in memory and for a stream fed in pieces, as lower-case
// hex. The three share a helper that finishes the digest context and looks up two characters per
// byte, so 0x0F becomes 0f with its leading zero kept.
std::string Hex(platform::Digest& context) {
  const std::array<std::uint8_t, 32> digest = context.Finish();
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < context.size(); ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

std::optional<std::string> FileSha256(const std::string& path, std::string& error) {
  int fd = platform::OpenToRead(path);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  platform::Digest context(platform::Digest::Kind::Sha256);
  std::uint8_t block[65536];
  // Reads in blocks of up to 64 KiB, so memory use does not grow with the file; a short read is
  // simply hashed at its own length.
  for (;;) {
    long got = platform::ReadSome(fd, block, sizeof block);
    if (got < 0) {
      // The reason is saved before Close can overwrite errno.
      error = std::strerror(errno);
      platform::Close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    context.Update(block, static_cast<std::size_t>(got));
  }
  platform::Close(fd);
  return Hex(context);
}

std::string Sha256(std::string_view bytes) {
  platform::Digest context(platform::Digest::Kind::Sha256);
  context.Update(bytes.data(), bytes.size());
  return Hex(context);
}

Sha256Stream::Sha256Stream() = default;

void Sha256Stream::Update(const void* bytes, std::size_t size) { digest_.Update(bytes, size); }

std::string Sha256Stream::Hex() { return pfsconv::Hex(digest_); }

}  // namespace pfsconv
