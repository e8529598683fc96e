// An EPUB 3 book written as the document comes: each section's XHTML is
// deflated as its paragraphs arrive, and what the book's other files need
// (the classes of the stylesheet, each section's first words) is kept in
// tables that grow with the distinct styles and the sections only. A page
// break starts a new section once the current one has text, and so does
// the end of a paragraph once the section's markup is past a size.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/epub_class_table.h"
#include "formats/epub_section.h"
#include "formats/typeface.h"
#include "formats/zip_writer.h"
#include "model/text_document.h"

namespace pfsconv {

class EpubBookWriter : public TextDocument {
 public:
  // threads: whether a section's deflating may move to a thread of its own.
  EpubBookWriter(const Typeface& face, bool threads)
      : face_(face), scratch_(threads), closer_(threads) {}

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  // The header's paragraphs where they come, the running header at the top
  // of the book, which names no section in the tables of contents.
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  // A note is in brackets where it stands.
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

  // Writes the book to out: the package files, then the sections. False
  // with a message when that fails.
  bool Write(std::ostream& out, std::string& error);

 private:
  struct Section {
    ZipMember member;
    std::string label;
  };
  // The class of a format, kept by its id for the few seen last.
  const std::string& ParagraphClass(const ParagraphFormat& format);
  const std::string& SpanClass(unsigned attrs);
  void Text(std::string_view text);

  // The section being written, begun if there is none.
  EpubSection& section();
  // Ends the section and begins the next one at once: a break at the very
  // end still leaves an empty section.
  void NewSection();
  void EndSection();
  // Whether a page break may start a section here: outside any paragraph,
  // with text in the current one.
  bool MaySplit() const { return depth_ == 0 && text_ != 0; }
  // Whether the section is full: outside any paragraph, past its size.
  bool Full() const;

  const Typeface& face_;
  ZipScratch scratch_;  // the sections' deflated bytes
  DocumentInfo info_;
  CssClassTable paragraphs_{"para"};
  CssClassTable spans_{"span"};
  static constexpr std::size_t kKnown = 64;
  std::array<std::uint32_t, kKnown> knownIds_{};
  std::array<const std::string*, kKnown> knownClasses_{};
  std::array<const std::string*, kAttributeSets> spanClasses_{};
  std::deque<Section> sections_;  // which stay put while their members close
  // Closes each section's member beside the writing of the next; before
  // sections_ goes, it ends.
  ZipCloser closer_;
  std::optional<EpubSection> current_;
  std::uint64_t text_ = 0;  // bytes of text since the section began
  int depth_ = 0;           // paragraphs open
};

}  // namespace pfsconv
