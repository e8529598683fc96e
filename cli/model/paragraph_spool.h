// Body paragraphs kept in a temporary file until the end of the document,
// for a format that must know the whole document before it writes its
// first paragraph: the filter then runs once, not once for a survey and
// again for the play. Memory holds one block and one paragraph.
//
// Each paragraph is written as what changed since the one before, so an
// empty paragraph with the look of the last costs a byte, and the file is
// about as large as the document's text. A document whose paragraphs fit in
// the block never makes the file: most documents are a few kilobytes. Where the file cannot be
// made, written or read back (no scratch folder, a full one), the spool reads the input a second
// time instead, so that the player gets the same paragraphs either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/filter_output.h"
#include "model/code_page.h"
#include "model/paragraph.h"

namespace pfsconv {

class ParagraphSpool {
 public:
  // `readAgain` takes the input from its start once more, its calls turned
  // into paragraphs as the first read's were (with `codePage` and
  // `commands`); empty: a failed file fails the replay.
  // `memory`: the bytes kept in memory before the file is made; 0 makes
  // the file at the open.
  ParagraphSpool(const CodePage& codePage, bool commands, ReadAgain readAgain = {},
                 std::size_t memory = kMemory);
  ParagraphSpool(const ParagraphSpool&) = delete;
  ParagraphSpool& operator=(const ParagraphSpool&) = delete;
  ~ParagraphSpool();

  // Starts spooling: the temporary file in the scratch folder is made once
  // the paragraphs outgrow `memory`; when it cannot be, the paragraphs are
  // read again at the replay.
  void Open();

  void Add(const ParagraphLook& look, bool breakBefore, std::span<const Run> runs);
  // Hands every paragraph added to `listener` as a body paragraph, in order,
  // from the file or else from a second read of the input; false (with
  // `error`) when neither gives them all.
  bool Replay(ParagraphListener& listener, std::string& error);

  // Why the file failed, naming the scratch folder; empty while it serves.
  const std::string& fault() const { return fault_; }
  // Bytes spooled so far, in the file or still in memory.
  std::uint64_t spooled() const { return spooled_; }

  static constexpr std::size_t kMemory = 1 << 16;

 private:
  bool MakeFile();
  void Fail(const char* what, int error);
  void Flush();
  // Makes the `size` bytes from at_ lie whole in block_, keeping those from
  // start_; false when the file has fewer.
  bool Need(std::size_t size);
  bool Varint(std::uint64_t& value);
  // Reads one paragraph back into look_, break_ and runs_.
  bool ReadParagraph();
  // From the file, or with `inMemory` from the block alone.
  bool ReadBack(ParagraphListener& listener, bool inMemory);
  bool ReadInputAgain(ParagraphListener& listener, std::string& error);

  const CodePage& codePage_;
  bool commands_;
  ReadAgain readAgain_;
  std::size_t memory_;
  int fd_ = -1;
  bool inMemory_ = false;  // spooling, the file not made yet
  std::string fault_;
  std::vector<char> block_;          // written, or read back
  std::size_t used_ = 0;             // bytes of block_ that count
  std::size_t start_ = 0;            // of the paragraph being read, in block_
  std::size_t at_ = 0;               // where reading goes on, in block_
  std::uint64_t written_ = 0;        // bytes in the file
  std::uint64_t spooled_ = 0;        // bytes added, in the file or not
  std::uint64_t readFrom_ = 0;       // where the next read of the file starts
  std::uint64_t added_ = 0;          // paragraphs added
  std::uint64_t delivered_ = 0;      // paragraphs handed to the listener
  ParagraphLook look_;               // of the last paragraph added, or read back
  bool break_ = false;               // of the paragraph read back
  std::vector<Run> runs_;            // of the paragraph read back
  std::vector<std::size_t> textAt_;  // each run's text, from start_
};

}  // namespace pfsconv
