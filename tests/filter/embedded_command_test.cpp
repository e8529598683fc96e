#include "convert/embedded_command.h"

#include <gtest/gtest.h>

#include "input/file_buffer.h"
#include "interface/proc_record.h"
#include "kit/call_table.h"
#include "kit/recording_host.h"

namespace {

struct Outcome {
  std::int16_t result;
  std::int16_t column;
  std::vector<std::string> calls;
  std::uint32_t position;  // where the reader stands afterwards
};

// Runs the command reader over text that follows a '*' already read.
Outcome RunCommand(std::string_view afterStar) {
  MemoryFile file(std::vector<std::uint8_t>(afterStar.begin(), afterStar.end()));
  RecordingHost host;
  host.Attach(file);
  host.proc()->fileBuffer = host.buffer();
  std::int16_t column = 10;
  std::int16_t result = ReadEmbeddedCommand(host.buffer(), column, host.proc());
  return {result, column, host.calls, BufferTell(host.buffer())};
}

TEST(EmbeddedCommand, RecognisedCommandsGoOutAsCommandText) {
  struct Case {
    std::string_view text;
    bool newPage;
    std::string_view sent;  // after the opening '*'
  };
  const Case cases[] = {
      {"NEW PAGE*rest", true, "NEW PAGE*"},
      {"n*x", true, "n*"},  // folded for the comparison only
      {"PAGE*", false, "PAGE*"},
      {"JY NO*", false, "JY NO*"},
      {"JY N*", false, "JY N*"},  // "N*" after a justify word is no new page
      {"justify yes*", false, "justify yes*"},
      {"PRINTER laser 2\r\x0e*after", false, "PRINTER laser 2\r\x0e*"},
      {"GRAPH sales*", false, "GRAPH sales*"},
      {"center*", false, "center*"},
      {"R*", false, "R*"},
  };
  for (const Case& c : cases) {
    Outcome o = RunCommand(c.text);
    std::string all = "*" + std::string(c.sent);
    std::vector<std::string> want = Command(all);
    if (c.newPage) want.insert(want.begin(), "OutMark(4,0)");
    EXPECT_EQ(o.result, 1) << c.text;
    EXPECT_EQ(o.calls, want) << c.text;
    EXPECT_EQ(o.column, 10 + static_cast<int>(all.size())) << c.text;
    EXPECT_EQ(o.position, c.sent.size()) << c.text;
  }
}

TEST(EmbeddedCommand, AnythingElseIsNoCommandAndLeavesTheReaderAfterTheStar) {
  const std::string_view cases[] = {
      "NEW  PAGE*",                               // the second word is a lone space
      "JUSTIFY PAGE*", "NEW N*",        "JOIN*",  // "JOIN " ends with a space
      "\x0e",          "NE\x07W PAGE*", "ABCDEFGHIJ*", "", "bold* text",
  };
  for (std::string_view text : cases) {
    Outcome o = RunCommand(text);
    EXPECT_EQ(o.result, 0) << text;
    EXPECT_TRUE(o.calls.empty()) << text;
    EXPECT_EQ(o.column, 10) << text;
    EXPECT_EQ(o.position, 0u) << text;
  }
}

// A command left open by the end of the data ends there, without the
// end-of-data value, and still counts as sent.
TEST(EmbeddedCommand, OpenCommandEndsAtTheEndOfTheData) {
  Outcome o = RunCommand("GRAPH pie");
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.calls, Command("*GRAPH pie"));
  EXPECT_EQ(o.column, 20);
}

TEST(CommandWord, FoldsLowerCaseAndEndsAtNineBytes) {
  MemoryFile file(
      std::vector<std::uint8_t>{'j', 'y', ' ', 'P', 'R', 'I', 'N', 'T', 'E', 'R', 'S', 'X', '*'});
  RecordingHost host;
  host.Attach(file);
  char word[10];
  EXPECT_EQ(ReadCommandWord(host.buffer(), word), 5);
  EXPECT_STREQ(word, "JY ");
  EXPECT_EQ(ReadCommandWord(host.buffer(), word), 0);
  EXPECT_STREQ(word, "PRINTERSX");
}

}  // namespace
