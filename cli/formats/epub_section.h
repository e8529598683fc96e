// One section of the book, an XHTML file written as its paragraphs come and
// deflated on the way, so that only its compressed bytes are kept. It also
// notes its first six words, which name it in its title and in the table of
// contents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/xml_writer.h"
#include "formats/zip_writer.h"

namespace pfsconv {

// The first words of a section's text, read from its markup as it is written.
class FirstWords {
 public:
  void Read(std::string_view xml);
  // Ends the last word, if the text ended in one.
  void End();
  bool complete() const { return count_ == kWords; }
  // The words with a space between them, as the markup has them (escaped).
  const std::string& words() const { return words_; }

 private:
  static constexpr int kWords = 6;
  void Take(char c);
  void EndWord();

  std::string words_, word_;
  int count_ = 0;
  bool inTag_ = false;
  bool leadByte_ = false;  // a 0xC2 waits: the start of a no-break space?
};

class EpubSection {
 public:
  // number counts from 1: "OEBPS/sections/section0001.xhtml". The deflated
  // bytes wait in `scratch`.
  EpubSection(int number, ZipScratch& scratch);

  void OpenParagraph(const std::string& cls);
  // A paragraph without text gets a no-break space, so that it keeps its line.
  void CloseParagraph();
  void OpenSpan(const std::string& cls);
  void CloseSpan();
  // counts: whether this is text that fills the paragraph (spaces do not).
  void Text(std::string_view text, bool counts = true);

  // Ends the file, its title the label; its member, all its bytes in but
  // not yet closed.
  ZipMember Finish();
  // The bytes of markup written so far.
  std::uint64_t size() const { return flushed_ + xml_.str().size(); }
  // After Finish(): what names the section, in its head and in the tables of
  // contents: its first words, or "Section 3" when it has none.
  const std::string& label() const { return label_; }
  // With `on`, what comes next names no section (its label is the first
  // words after it), until a call without.
  void Unnamed(bool on) {
    Flush(true);
    unnamed_ = on;
  }

 private:
  void Flush(bool always = false);
  void Start(std::string_view element, const std::string& cls);

  ZipMember member_;
  XmlWriter xml_;
  FirstWords firstWords_;
  std::string tag_;            // the start tag being written
  std::uint64_t flushed_ = 0;  // bytes handed to the member
  int number_;
  std::string label_;
  bool unnamed_ = false;
  bool hasText_ = false;
};

}  // namespace pfsconv
