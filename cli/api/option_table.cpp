// The conversion options' table and the checks of their values.
#include "api/option_table.h"

#include "base/format_names.h"
#include "base/look.h"
#include "identify/utf8.h"

namespace pfsconv {
namespace {

// Holds the conversion options as one static table and judges values against its rows. A caller
// finds a row by key or id, passes it to RefuseValue when the value is given, and to RefuseFormat
// once the output format is settled. Both answer with an empty string for yes and a message for
// no, so the caller needs no separate flag.
constexpr std::string_view kFlag[] = {"0", "1"};
constexpr std::string_view kPapers[] = {"letter", "a4"};
constexpr std::string_view kPdfStandards[] = {"a-2u", "none"};

using K = OptionKind;

// The rows' spans and the pointers handed out by the lookups refer to static storage, so callers
// may keep them, as ApiOptions::given does. A default must be spelled just as a caller would write
// it, because RefuseFormat compares the text.
constexpr OptionKey kOptionKeys[] = {
    {OptionId::Format, "format", K::Format, {}, "text", {}, {}},
    {OptionId::Encoding, "encoding", K::CodePage, {}, "CP437", {}, {}},
    {OptionId::Commands, "commands", K::Flag, kFlag, "0", {}, {}},
    {OptionId::Proportional, "proportional", K::Flag, kFlag, "0", {}, {}},
    {OptionId::Paper, "paper", K::Choice, kPapers, "letter", {}, {}},
    {OptionId::Layout, "layout", K::Flag, kFlag, "0", "text", "lays out text"},
    {OptionId::PdfStandard, "pdf_standard", K::Choice, kPdfStandards, "a-2u", {}, {}},
    {OptionId::Lang, "lang", K::Language, {}, {}, {}, {}},  // none: undetermined ("und")
    {OptionId::Threads, "threads", K::Flag, kFlag, "0", {}, {}},
    {OptionId::Title, "title", K::Text, {}, {}, {}, {}},  // none: the input's name
    {OptionId::Date, "date", K::Time, {}, {}, {}, {}},    // none: the file's modification time
    {OptionId::Origin, "origin", K::Text, {}, {}, {}, {}},
};

// "letter or a4"; "a, b or c".
std::string Alternatives(std::span<const std::string_view> words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Three words get nothing, a comma and then " or " in front of them; two words get only the "
    // or ".
    list += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    list += words[i];
  }
  return list;
}

}  // namespace

std::span<const OptionKey> OptionKeys() { return kOptionKeys; }

const OptionKey* FindOptionKey(std::string_view key) {
  for (const OptionKey& row : kOptionKeys) {
    // The match is exact, case included, so "Paper" finds nothing.
    if (row.key == key) return &row;
  }
  return nullptr;
}

const OptionKey& OptionKeyOf(OptionId id) {
  for (const OptionKey& row : kOptionKeys) {
    if (row.id == id) return row;
  }
  return kOptionKeys[0];  // every id has its row
}

// `shown` opens the messages of the kinds that name their option; format and code page have
// wording of their own.
std::string RefuseValue(const OptionKey& row, std::string_view shown, std::string_view value) {
  const std::string name(shown), quoted = "'" + std::string(value) + "'";
  switch (row.kind) {
    case OptionKind::Format:
      // FindFormat ignores case and knows aliases, so "HTM" passes here as well.
      if (FindFormat(value) != nullptr) return {};
      return "unknown format " + quoted + "; the formats are " + ListFormats(false);
    case OptionKind::CodePage:
      // Whether iconv knows it is found when it is loaded.
      return value.empty() ? "empty encoding name" : "";
    case OptionKind::Flag:
    case OptionKind::Choice:
      for (std::string_view word : row.allowed) {
        // Only the exact words pass: "true" for the key commands gives "commands wants 0 or 1, not
        // 'true'".
        if (word == value) return {};
      }
      return name + " wants " + Alternatives(row.allowed) + ", not " + quoted;
    case OptionKind::Language:
      if (IsLanguageTag(std::string(value))) return {};
      return name + " wants a language tag such as en or de-CH, not " + quoted;
    case OptionKind::Time:
      // Empty is accepted and takes a date back; an empty language tag, by contrast, is refused
      // above.
      if (value.empty() || IsUtcTime(value)) return {};
      return name + " wants a real time such as 2001-02-03T04:05:06Z, not " + quoted;
    case OptionKind::Text:
      return IsUtf8(value) ? "" : name + " is not valid UTF-8";
  }
  return {};
}

std::string RefuseFormat(const OptionKey& row, std::string_view shown, std::string_view value,
                         std::string_view format) {
  // `format` must be the name from the format's row: the alias "txt" would not equal "text".
  // Layout "1" passes for text and is refused for html.
  if (row.onlyFormat.empty() || value == row.defaultValue || format == row.onlyFormat) return {};
  return std::string(shown) + " " + std::string(row.does) + "; it does not apply to " +
         std::string(format);
}

// Dates as the outputs' metadata carries them: XML Schema's, which have no
// year 0.
bool IsUtcTime(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  // Checked first, so that the loop and the fixed offsets below stay inside the text.
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  // Runs only after the shape has matched, so each position it reads holds a digit, and four
  // digits at most cannot overflow.
  auto number = [&](std::size_t at, std::size_t digits) {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // 2000 and 2024 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range must be settled before it indexes kDays.
  if (year == 0 || month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // A leap second, written as 60, is refused.
  return number(11, 2) <= 23 && number(14, 2) <= 59 && number(17, 2) <= 59;
}

}  // namespace pfsconv
