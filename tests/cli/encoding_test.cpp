#include <gtest/gtest.h>

#include "model/code_page.h"
#include "model/file_name_text.h"

namespace pfsconv {
namespace {

TEST(CodePage, EveryByteIsKeptOrVisiblyReplaced) {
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
      // The PC's glyphs for its control bytes, in each of its code pages.
      {"CP437", 0x01, "\xE2\x98\xBA"},  // smiling face
      {"CP437", 0x07, "\xE2\x80\xA2"},  // bullet
      {"CP437", 0x0D, "\xE2\x99\xAA"},  // note
      {"CP437", 0x14, "\xC2\xB6"},      // pilcrow
      {"CP437", 0x15, "\xC2\xA7"},      // section sign
      {"CP437", 0x18, "\xE2\x86\x91"},  // up arrow
      {"CP437", 0x1F, "\xE2\x96\xBC"},  // down triangle
      {"CP437", 0x7F, "\xE2\x8C\x82"},  // house
      {"CP850", 0x15, "\xC2\xA7"},
      {"CP866", 0x10, "\xE2\x96\xBA"},  // right pointer
      // Byte 0, a blank on the screen, in any code page.
      {"CP437", 0x00, " "},
      {"ISO-8859-1", 0x00, " "},
      // Other code pages: the control's symbol, U+FFFD for C1 and undefined bytes.
      {"ISO-8859-1", 0x07, "\xE2\x90\x87"},
      {"ISO-8859-1", 0x7F, "\xE2\x90\xA1"},
      {"ISO-8859-1", 0x85, "\xEF\xBF\xBD"},
      {"ISO-8859-1", 0xE9, "\xC3\xA9"},
      {"CP1252", 0x80, "\xE2\x82\xAC"},  // euro sign
      {"CP1252", 0x81, "\xEF\xBF\xBD"},  // undefined
      {"CP1258", 'A', "A"},              // a converter that waits for combining marks
  };
  for (const Case& c : cases) {
    std::string error;
    auto page = CodePage::Load(c.name, error);
    ASSERT_TRUE(page.has_value()) << c.name << ": " << error;
    EXPECT_EQ(page->Utf8(c.byte), c.utf8) << c.name << " " << int(c.byte);
  }
  std::string error;
  for (const char* name : {"CP437", "ISO-8859-1", "KOI8-R", "CP037"}) {
    auto page = CodePage::Load(name, error);
    ASSERT_TRUE(page.has_value()) << name << ": " << error;
    for (unsigned b = 0; b < 256; ++b) EXPECT_FALSE(page->Utf8(b).empty()) << name << " " << b;
  }
}

TEST(CodePage, OnlyNamedSingleByteCodePagesAreAccepted) {
  const char* refused[] = {
      "NO-SUCH-CODEPAGE", "UTF-16", "UTF-32LE", "UCS-2",  "UTF-8",       "UTF-7", "CP932",
      "SHIFT_JIS",        "GBK",    "BIG5",     "EUC-JP", "ISO-2022-JP", " ",     "",
      "CP437//TRANSLIT"};
  for (const char* name : refused) {
    std::string error;
    EXPECT_FALSE(CodePage::Load(name, error).has_value()) << "'" << name << "'";
    EXPECT_NE(error.find("'" + std::string(name) + "'"), std::string::npos) << error;
  }
  // A single-byte code page that puts letters elsewhere is still one.
  std::string error;
  EXPECT_TRUE(CodePage::Load("CP037", error).has_value()) << error;
}

// A name that is UTF-8 stays so, whatever the code page; another is read in
// the code page chosen, or with none chosen has U+FFFD where it is not UTF-8.
TEST(FileNameText, KeepsUtf8ElseDecodesInTheChosenCodePageElseReplaces) {
  struct Case {
    const char* name;
    const char* chosen;  // null: none chosen
    const char* text;
  };
  const Case cases[] = {
      {"r\xC3\xA9sum\xC3\xA9", nullptr, "r\xC3\xA9sum\xC3\xA9"},
      {"r\xC3\xA9sum\xC3\xA9", "CP437", "r\xC3\xA9sum\xC3\xA9"},
      {"r\xE9sum\xE9", nullptr, "r\xEF\xBF\xBDsum\xEF\xBF\xBD"},
      {"r\xE9sum\xE9", "ISO-8859-1", "r\xC3\xA9sum\xC3\xA9"},
      {"r\xE9sum\xE9", "CP437", "r\xCE\x98sum\xCE\x98"},  // what CP437 has there
      {"\xFF", nullptr, "\xEF\xBF\xBD"},
      {"\xFF", "ISO-8859-1", "\xC3\xBF"},
      {"ab\xE2\x94", nullptr, "ab\xEF\xBF\xBD"},  // cut short: one U+FFFD
      {"\xC4\xC4 box", nullptr, "\xEF\xBF\xBD\xEF\xBF\xBD box"},
      {"\xC4\xC4 box", "CP437", "\xE2\x94\x80\xE2\x94\x80 box"},
      {"a\x81\xE9", "CP1252", "a\xEF\xBF\xBD\xC3\xA9"},  // 0x81: undefined in CP1252
  };
  for (const Case& c : cases) {
    std::optional<CodePage> page;
    if (c.chosen != nullptr) {
      std::string error;
      page = CodePage::Load(c.chosen, error);
      ASSERT_TRUE(page.has_value()) << error;
    }
    EXPECT_EQ(FileNameText(c.name, page ? &*page : nullptr), c.text)
        << ::testing::PrintToString(std::string(c.name)) << " " << (c.chosen ? c.chosen : "-");
  }
}

}  // namespace
}  // namespace pfsconv
