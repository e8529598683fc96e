// Commands for the word processor written between asterisks in the text.
#pragma once

#include <cstdint>

struct FileBuffer;
struct ProcRecord;

inline constexpr int kCommandKeywordCount = 18;
inline constexpr int kCommandWordMax = 9;  // longest keyword, "JUSTIFY " and "PRINTER "
extern const char kCommandKeywords[kCommandKeywordCount][kCommandWordMax];

// Reads one word into word (at least 10 bytes); its keyword code, or 0.
std::int16_t ReadCommandWord(FileBuffer* fb, char* word);

// Called just after a '*'. 1: a command was sent and counted in column;
// 0: no command, the reader stands just after the '*' again.
std::int16_t ReadEmbeddedCommand(FileBuffer* fb, std::int16_t& column, ProcRecord* proc);

// The readers' call: the command counts into a copy of the column, so that
// their own count never has to leave a register.
inline bool SendEmbeddedCommand(FileBuffer* fb, std::int16_t& column, ProcRecord* proc) {
  std::int16_t counted = column;
  const bool sent = ReadEmbeddedCommand(fb, counted, proc) != 0;
  column = counted;
  return sent;
}
