// SHA-1 and SHA-256 through Windows' CNG.
#include <windows.h>
//
#include <bcrypt.h>

#include <cstdlib>

#include "platform/digests.h"

namespace pfsconv::platform {

struct Digest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace {

// The providers open once for the process; a hash object per digest.
BCRYPT_ALG_HANDLE Algorithm(Digest::Kind kind) {
  static const BCRYPT_ALG_HANDLE sha1 = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    return BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA1_ALGORITHM, nullptr, 0) == 0 ? h : nullptr;
  }();
  static const BCRYPT_ALG_HANDLE sha256 = [] {
    BCRYPT_ALG_HANDLE h = nullptr;
    return BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 ? h : nullptr;
  }();
  BCRYPT_ALG_HANDLE h = kind == Digest::Kind::Sha1 ? sha1 : sha256;
  if (h == nullptr) std::abort();  // CNG is part of every Windows since Vista
  return h;
}

BCRYPT_HASH_HANDLE NewHash(BCRYPT_ALG_HANDLE algorithm) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) std::abort();
  return hash;
}

}  // namespace

Digest::Digest(Kind kind) : kind_(kind), state_(std::make_unique<State>()) {
  state_->algorithm = Algorithm(kind);
  state_->hash = NewHash(state_->algorithm);
}

Digest::~Digest() { BCryptDestroyHash(state_->hash); }

void Digest::Update(const void* bytes, std::size_t size) {
  auto* data = static_cast<PUCHAR>(const_cast<void*>(bytes));
  while (size > 0) {
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    BCryptHashData(state_->hash, data, piece, 0);
    data += piece;
    size -= piece;
  }
}

std::array<std::uint8_t, 32> Digest::Finish() {
  std::array<std::uint8_t, 32> digest{};
  BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(size()), 0);
  BCryptDestroyHash(state_->hash);
  state_->hash = NewHash(state_->algorithm);
  return digest;
}

}  // namespace pfsconv::platform
