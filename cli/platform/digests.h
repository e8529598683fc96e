// MD5, SHA-1, SHA-256 and SHA-512 through the system's library (nettle,
// Windows' CNG).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pfsconv::platform {

class Digest {
 public:
  enum class Kind { Md5, Sha1, Sha256, Sha512 };
  explicit Digest(Kind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  void Update(const void* bytes, std::size_t size);
  // The digest of what came (size() bytes, the rest zero); starts again.
  std::array<std::uint8_t, 64> Finish();
  std::size_t size() const;

 private:
  struct State;
  Kind kind_;
  std::unique_ptr<State> state_;
};

}  // namespace pfsconv::platform
