// Body paragraphs kept in a temporary file until the end of the document,
// for a format that must know the whole document before it writes its
// first paragraph: the filter then runs once, not once for a survey and
// again for the play. Memory holds one block and one paragraph.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/paragraph.h"

namespace pfsconv {

class ParagraphSpool {
 public:
  // Opens the temporary file; false (with `error`) when there is none.
  bool Open(std::string& error);
  bool open() const { return file_ != nullptr; }

  void Add(const ParagraphLook& look, bool breakBefore, std::span<const Run> runs);
  // Hands every paragraph added to `listener` as a body paragraph, in order;
  // false (with `error`) when the file could not be written or read back.
  bool Replay(ParagraphListener& listener, std::string& error);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  void Flush();
  // Makes the next `size` bytes of the file lie whole in block_ from
  // readAt_; false when the file has fewer.
  bool Ensure(std::size_t size);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> block_;  // written, or read back
  std::size_t used_ = 0;     // bytes of block_ that count
  std::size_t readAt_ = 0;   // in block_, when reading
  bool failed_ = false;      // a write failed
  TabStops lastTabs_;        // of the last paragraph added
};

}  // namespace pfsconv
