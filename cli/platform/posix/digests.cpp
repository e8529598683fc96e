// MD5, SHA-1, SHA-256 and SHA-512 through nettle, by its table of hashes.
#include "platform/digests.h"

#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

namespace pfsconv::platform {

// Computes one digest at a time by calling through nettle's table of function pointers. The
// constructor picks the table entry and has it initialise the context, Update feeds bytes in, and
// Finish writes the digest out and leaves the context ready for another message. The union's
// members share one address, so the entry's functions find their own context there whichever hash
// was chosen.
struct Digest::State {
  const nettle_hash* hash;
  union {
    md5_ctx md5;
    sha1_ctx sha1;
    sha256_ctx sha256;
    sha512_ctx sha512;
  } context;
};

namespace {

const nettle_hash& HashOf(Digest::Kind kind) {
  switch (kind) {
    case Digest::Kind::Md5:
      return nettle_md5;
    case Digest::Kind::Sha1:
      return nettle_sha1;
    case Digest::Kind::Sha256:
      return nettle_sha256;
    case Digest::Kind::Sha512:
      return nettle_sha512;
  }
  return nettle_sha256;
}

}  // namespace

Digest::Digest(Kind kind) : kind_(kind), state_(std::make_unique<State>()) {
  state_->hash = &HashOf(kind);
  state_->hash->init(&state_->context);
}

Digest::~Digest() = default;

std::size_t Digest::size() const { return HashOf(kind_).digest_size; }

void Digest::Update(const void* bytes, std::size_t size) {
  state_->hash->update(&state_->context, size, static_cast<const std::uint8_t*>(bytes));
}

// nettle's digest also starts the context again.
std::array<std::uint8_t, 64> Digest::Finish() {
  // Zeroed first, as shorter hashes fill only the front: MD5 writes 16 bytes and leaves 48 zero.
  std::array<std::uint8_t, 64> digest{};
  static_assert(SHA512_DIGEST_SIZE <= std::tuple_size_v<decltype(digest)>);
  state_->hash->digest(&state_->context, state_->hash->digest_size, digest.data());
  return digest;
}

}  // namespace pfsconv::platform
