// SHA-1 and SHA-256 through nettle.
#include "platform/digests.h"

#include <nettle/sha1.h>
#include <nettle/sha2.h>

namespace pfsconv::platform {

struct Digest::State {
  sha1_ctx sha1;
  sha256_ctx sha256;
};

Digest::Digest(Kind kind) : kind_(kind), state_(std::make_unique<State>()) {
  sha1_init(&state_->sha1);
  sha256_init(&state_->sha256);
}

Digest::~Digest() = default;

void Digest::Update(const void* bytes, std::size_t size) {
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  if (kind_ == Kind::Sha1) {
    sha1_update(&state_->sha1, size, data);
  } else {
    sha256_update(&state_->sha256, size, data);
  }
}

std::array<std::uint8_t, 32> Digest::Finish() {
  std::array<std::uint8_t, 32> digest{};
  if (kind_ == Kind::Sha1) {
    sha1_digest(&state_->sha1, SHA1_DIGEST_SIZE, digest.data());
  } else {
    sha256_digest(&state_->sha256, SHA256_DIGEST_SIZE, digest.data());
  }
  return digest;
}

}  // namespace pfsconv::platform
