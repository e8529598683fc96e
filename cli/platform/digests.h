// SHA-1 and SHA-256 through the system's library (nettle, Windows' CNG).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pfsconv::platform {

class Digest {
 public:
  enum class Kind { Sha1, Sha256 };
  explicit Digest(Kind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  void Update(const void* bytes, std::size_t size);
  // The digest of what came (20 or 32 bytes, the rest zero); starts again.
  std::array<std::uint8_t, 32> Finish();
  std::size_t size() const { return kind_ == Kind::Sha1 ? 20 : 32; }

 private:
  struct State;
  Kind kind_;
  std::unique_ptr<State> state_;
};

}  // namespace pfsconv::platform
