// MD5, SHA-1, SHA-256 and SHA-512 through Windows' CNG.
#include <windows.h>
//
#include <bcrypt.h>

#include <cstdlib>

#include "platform/digests.h"

namespace pfsconv::platform {

// Computes a digest piece by piece on a CNG hash object that the Digest owns from construction to
// destruction. The algorithm handle beside it is borrowed from a set shared by the whole process
// and is not closed here. Update feeds the hash object, and Finish reads the result and puts a new
// object in its place, so the same Digest can start on other data.
struct Digest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace {

// The providers open once for the process; a hash object per digest.
BCRYPT_ALG_HANDLE Open(LPCWSTR name) {
  BCRYPT_ALG_HANDLE h = nullptr;
  return BCryptOpenAlgorithmProvider(&h, name, nullptr, 0) == 0 ? h : nullptr;
}

BCRYPT_ALG_HANDLE Algorithm(Digest::Kind kind) {
  // All four providers open on the first call, whichever kind is asked for; C++ makes this
  // initialization run once even when threads race.
  static const BCRYPT_ALG_HANDLE md5 = Open(BCRYPT_MD5_ALGORITHM);
  static const BCRYPT_ALG_HANDLE sha1 = Open(BCRYPT_SHA1_ALGORITHM);
  static const BCRYPT_ALG_HANDLE sha256 = Open(BCRYPT_SHA256_ALGORITHM);
  static const BCRYPT_ALG_HANDLE sha512 = Open(BCRYPT_SHA512_ALGORITHM);
  BCRYPT_ALG_HANDLE h = nullptr;
  switch (kind) {
    case Digest::Kind::Md5:
      h = md5;
      break;
    case Digest::Kind::Sha1:
      h = sha1;
      break;
    case Digest::Kind::Sha256:
      h = sha256;
      break;
    case Digest::Kind::Sha512:
      h = sha512;
      break;
  }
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

std::size_t Digest::size() const {
  switch (kind_) {
    case Kind::Md5:
      return 16;
    case Kind::Sha1:
      return 20;
    case Kind::Sha256:
      return 32;
    case Kind::Sha512:
      return 64;
  }
  return 0;
}

void Digest::Update(const void* bytes, std::size_t size) {
  auto* data = static_cast<PUCHAR>(const_cast<void*>(bytes));
  while (size > 0) {
    // CNG takes a 32-bit length, so 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
    const ULONG piece = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    BCryptHashData(state_->hash, data, piece, 0);
    data += piece;
    size -= piece;
  }
}

std::array<std::uint8_t, 64> Digest::Finish() {
  std::array<std::uint8_t, 64> digest{};
  // CNG wants the exact digest length here: SHA-1 fills 20 bytes and the other 44 stay zero.
  BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(size()), 0);
  BCryptDestroyHash(state_->hash);
  state_->hash = NewHash(state_->algorithm);
  return digest;
}

}  // namespace pfsconv::platform
