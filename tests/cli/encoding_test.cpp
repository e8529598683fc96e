#include <gtest/gtest.h>

#include "model/code_page.h"

namespace pfsconv {
namespace {

TEST(CodePage, BytesBecomeUtf8OfTheChosenCodePage) {
  struct Case {
    const char* name;
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {"CP437", 'A', "A"},
      {"CP437", 0x82, "\xC3\xA9"},      // e acute
      {"CP437", 0xC4, "\xE2\x94\x80"},  // box drawing, light horizontal
      {"CP437", 0xE3, "\xCF\x80"},      // pi
      {"CP850", 0xD5, "\xC4\xB1"},      // dotless i, where CP437 has a box corner
      {"CP437", 0x07, ""},              // control characters show nothing
      {"CP437", 0x7F, ""},
      {"UTF-8", 0xC3, "\xEF\xBF\xBD"},  // no single-byte meaning: replacement character
  };
  for (const Case& c : cases) {
    std::string error;
    auto page = CodePage::Load(c.name, error);
    ASSERT_TRUE(page.has_value()) << error;
    EXPECT_EQ(page->Utf8(c.byte), c.utf8) << c.name << " " << int(c.byte);
  }
}

TEST(CodePage, UnknownNamesAndWideEncodingsAreRefused) {
  for (const char* name : {"NO-SUCH-CODEPAGE", "UTF-16", "UTF-32LE", "UCS-2"}) {
    std::string error;
    EXPECT_FALSE(CodePage::Load(name, error).has_value()) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  // A single-byte code page that puts letters elsewhere is still one.
  std::string error;
  EXPECT_TRUE(CodePage::Load("CP037", error).has_value()) << error;
}

}  // namespace
}  // namespace pfsconv
