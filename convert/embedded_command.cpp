// Recognition of embedded commands and their sending as command text.
#include "convert/embedded_command.h"

#include <cstring>

#include "convert/text_codes.h"
#include "input/file_buffer.h"
#include "interface/output.h"
#include "open/skip_record7.h"

const char kCommandKeywords[kCommandKeywordCount][kCommandWordMax] = {
    "N*", "NEW ",    "PAGE*", "JUSTIFY ", "JY ", "YES*",  "Y*", "NO*",    "PRINTER ",
    "P ", "CENTER*", "C*",    "GRAPH ",   "G ",  "JOIN ", "J ", "RIGHT*", "R*",
};

namespace {

enum Keyword : std::int16_t {
  kNone = 0,
  kN = 1,
  kNew = 2,
  kPage = 3,
  kJustify = 4,
  kJy = 5,
  kYes = 6,
  kY = 7,
  kNo = 8,
};

bool BreaksWord(std::uint16_t byte) {
  // The line codes of layouts 4 and 5, a record, the document end.
  return byte <= 3 || byte == kRecordStart || byte == kDocumentEnd;
}

}  // namespace

std::int16_t ReadCommandWord(FileBuffer* fb, char* word) {
  int length = 0;
  while (length < kCommandWordMax) {
    std::uint16_t byte = FetchByte(fb);
    if (BreaksWord(byte)) return kNone;
    if (byte >= 'a' && byte <= 'z') byte = static_cast<std::uint16_t>(byte - 32);
    // The end of the data stores as 255, which no keyword holds.
    word[length++] = static_cast<char>(byte & 0xFF);
    if (byte == ' ' || byte == '*') break;
  }
  word[length] = '\0';
  for (int code = 0; code < kCommandKeywordCount; ++code) {
    const char* keyword = kCommandKeywords[code];
    // Most words differ from a keyword in their first letter.
    if (keyword[0] == word[0] && std::strcmp(word, keyword) == 0) {
      return static_cast<std::int16_t>(code + 1);
    }
  }
  return kNone;
}

std::int16_t ReadEmbeddedCommand(FileBuffer* fb, std::int16_t& column, ProcRecord* proc) {
  const std::uint32_t start = BufferTell(fb);
  char word[kCommandWordMax + 1];
  bool command = false;
  bool newPage = false;
  switch (ReadCommandWord(fb, word)) {
    case kNone:
      break;
    case kN:
      command = newPage = true;
      break;
    case kNew:
      command = newPage = ReadCommandWord(fb, word) == kPage;
      break;
    case kJustify:
    case kJy: {
      std::int16_t answer = ReadCommandWord(fb, word);
      command = answer == kN || answer == kYes || answer == kY || answer == kNo;
      break;
    }
    default:
      command = true;
      break;
  }
  BufferSeek(fb, start);
  if (!command) return 0;
  if (newPage) OutMark(proc, VW_MARK_NEW_PAGE);
  OutCharKind(proc, '*', VW_CHAR_KIND_COMMAND);
  column = static_cast<std::int16_t>(column + 1);
  for (;;) {
    std::uint16_t byte = FetchByte(fb);
    // A command left open at the end of the data ends there.
    if (byte == kEndOfData) break;
    OutCharKind(proc, byte, VW_CHAR_KIND_COMMAND);
    column = static_cast<std::int16_t>(column + 1);
    if (byte == '*') break;
  }
  return 1;
}
