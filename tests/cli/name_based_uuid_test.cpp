#include "formats/name_based_uuid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pfsconv {
namespace {

constexpr NameBasedUuid::Bytes kDns = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
constexpr NameBasedUuid::Bytes kUrl = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                       0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// RFC 4122's own namespaces, with what other implementations give for the
// same names; a name may come in pieces of any size.
TEST(NameBasedUuid, GivesVersion5OfTheNamespaceAndName) {
  struct Case {
    const NameBasedUuid::Bytes& space;
    std::vector<std::string> pieces;
    const char* expected;
  } cases[] = {
      {kDns, {"python.org"}, "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {kDns, {"py", "", "thon.o", "rg"}, "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {kDns, {}, "4ebd0208-8328-5d69-8c44-ec50939c0967"},
      {kUrl, {"https://example.org/a b"}, "a8a17fbd-0454-5e8f-b55e-80dad3f8a1ad"},
  };
  for (const Case& c : cases) {
    NameBasedUuid uuid(c.space);
    for (const std::string& piece : c.pieces) uuid.Add(piece);
    EXPECT_EQ(uuid.Finish(), c.expected);
  }
}

}  // namespace
}  // namespace pfsconv
