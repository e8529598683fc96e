// Name-based identifiers (RFC 4122, version 5): the SHA-1 of a namespace's
// identifier and a name, through the system's library, so that the same name in the same
// namespace always gives the same identifier.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/digests.h"

namespace pfsconv {

class NameBasedUuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;
  // The identifier of the namespace the names belong to.
  explicit NameBasedUuid(const Bytes& space);

  // The name, given in as many pieces as come.
  void Add(std::string_view piece);
  // The identifier in its usual form, "886313e1-3b8a-5372-9b90-0c9aee199e5d";
  // once, after the whole name.
  std::string Finish();

 private:
  platform::Digest context_{platform::Digest::Kind::Sha1};
};

}  // namespace pfsconv
