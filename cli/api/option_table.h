// The conversion options, one row a key: the library's pfsconv_options_set
// reads them, and the command line's conversion options name a key and hand
// over the text as typed, so that a value is checked once and refused in one
// wording, whichever way it came.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pfsconv {

// What a value must be.
enum class OptionKind {
  Format,    // a format's name, as -t takes it
  CodePage,  // a code page's name, loaded when it is set
  Flag,      // "0" or "1"
  Choice,    // one of the row's words
  Language,  // a language tag such as en or de-CH
  Time,      // a real time in UTC, 2001-02-03T04:05:06Z; empty for none
  Text,      // UTF-8 text
};

// Each row's name for the code that sets it.
enum class OptionId {
  Format,
  Encoding,
  Commands,
  Proportional,
  Paper,
  Layout,
  PdfStandard,
  Lang,
  Threads,
  Title,
  Date,
  Origin,
};

struct OptionKey {
  OptionId id;
  std::string_view key;  // for pfsconv_options_set
  OptionKind kind;
  std::span<const std::string_view> allowed;  // the words of a flag or a choice
  std::string_view defaultValue;              // as it is written; empty: none, or found later
  // How it applies: to every format, or, when set, to `onlyFormat` alone,
  // which a value other than the default with another format is refused for
  // (`does` says what it does there).
  std::string_view onlyFormat;
  std::string_view does;
};

// In the order the library's header documents them.
std::span<const OptionKey> OptionKeys();
const OptionKey* FindOptionKey(std::string_view key);
const OptionKey& OptionKeyOf(OptionId id);

// Empty when `row` takes `value`; else why not, naming the option as the
// caller knows it (`shown`: "--paper", or the key): "--paper wants letter
// or a4, not 'b5'".
std::string RefuseValue(const OptionKey& row, std::string_view shown, std::string_view value);

// Empty when `row` set to `value` applies to the format `format`; else why
// not: "--layout lays out text; it does not apply to html".
std::string RefuseFormat(const OptionKey& row, std::string_view shown, std::string_view value,
                         std::string_view format);

// "2001-02-03T04:05:06Z", a real time: a month's own days, hours to 23,
// minutes and seconds to 59, and no year 0.
bool IsUtcTime(std::string_view text);

}  // namespace pfsconv
