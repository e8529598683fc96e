// Digests through the system's library, as lower-case hex.
#include "identify/hex_digest.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace pfsconv {
namespace {

// Computes digests of a chosen kind for whole files, bytes in memory and data that comes in
// pieces. The three routes feed a platform digest context and end in one helper, which finishes it
// and writes two hex characters per byte, high nibble first, so 0x3A becomes 3a. A lookup by name
// picks the kind.
std::string Hex(platform::Digest& context) {
  const std::array<std::uint8_t, 64> digest = context.Finish();
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The array has room for 64 bytes, but only the first size() of them belong to this kind's
  // digest.
  for (std::size_t i = 0; i < context.size(); ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace

const HashChoice* FindHashChoice(std::string_view name) {
  for (const HashChoice& choice : kHashChoices) {
    if (choice.name == name) return &choice;
  }
  return nullptr;
}

std::optional<std::string> FileHexDigest(const std::string& path, std::string& error,
                                         DigestKind kind) {
  int fd = platform::OpenToRead(path);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  platform::Digest context(kind);
  std::uint8_t block[65536];
  for (;;) {
    long got = platform::ReadSome(fd, block, sizeof block);
    if (got < 0) {
      // Taken before Close, which may itself change errno.
      error = std::strerror(errno);
      platform::Close(fd);
      return std::nullopt;
    }
    // Zero is the end of the file; an empty file gets here at once and yields the digest of no
    // bytes.
    if (got == 0) break;
    context.Update(block, static_cast<std::size_t>(got));
  }
  platform::Close(fd);
  return Hex(context);
}

std::string HexDigest(std::string_view bytes, DigestKind kind) {
  platform::Digest context(kind);
  context.Update(bytes.data(), bytes.size());
  return Hex(context);
}

HexDigestStream::HexDigestStream(DigestKind kind) : digest_(kind) {}

void HexDigestStream::Update(const void* bytes, std::size_t size) { digest_.Update(bytes, size); }

std::string HexDigestStream::Hex() { return pfsconv::Hex(digest_); }

}  // namespace pfsconv
