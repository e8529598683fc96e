// An EPUB 3 book written as the document comes: each section's XHTML is
// deflated as its paragraphs arrive, and what the book's other files need
// (the classes of the stylesheet, each section's first words) is kept in
// tables that grow with the distinct styles and the sections only. A page
// break starts a new section once the current one has text, and so does
// the end of a paragraph once the section's markup is past a size.
#pragma once

#include <librevenge/librevenge.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/epub_class_table.h"
#include "formats/epub_section.h"
#include "formats/null_text.h"
#include "formats/typeface.h"
#include "formats/zip_writer.h"
#include "model/known_properties.h"

namespace pfsconv {

class EpubBookWriter : public NullText, public KnownProperties {
 public:
  explicit EpubBookWriter(const Typeface& face) : face_(face) {}

  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override;
  void startDocument(const librevenge::RVNGPropertyList& props) override;
  void endDocument() override;
  void openPageSpan(const librevenge::RVNGPropertyList& props) override;
  // A header's or footer's text is left out: it is no part of the reading.
  void openHeader(const librevenge::RVNGPropertyList&) override { ignored_ = true; }
  void closeHeader() override { ignored_ = false; }
  void openFooter(const librevenge::RVNGPropertyList&) override { ignored_ = true; }
  void closeFooter() override { ignored_ = false; }
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void closeParagraph() override;
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  // As openParagraph and openSpan, their class remembered by the number.
  void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void closeSpan() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertSpace() override;
  void insertTab() override;
  void insertLineBreak() override;

  // Writes the book to out: the package files, then the sections. False
  // with a message when that fails.
  bool Write(std::ostream& out, std::string& error);

 private:
  struct Section {
    ZipMember member;
    std::string label;
  };
  // The classes of the properties last known by these numbers, a few.
  class KnownClasses {
   public:
    const std::string& Of(std::uint32_t id, const librevenge::RVNGPropertyList& props,
                          CssDeclarations (*css)(const librevenge::RVNGPropertyList&),
                          CssClassTable& table);

   private:
    static constexpr std::size_t kSlots = 64;
    std::uint32_t ids_[kSlots] = {};
    const std::string* classes_[kSlots] = {};
  };

  // id: the properties' number, or 0 for none.
  void OpenParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id);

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
  librevenge::RVNGPropertyList metadata_;
  CssClassTable paragraphs_{"para"};
  CssClassTable spans_{"span"};
  KnownClasses known_paragraphs_, known_spans_;
  std::vector<Section> sections_;
  std::optional<EpubSection> current_;
  std::uint64_t text_ = 0;             // characters since the section began
  int depth_ = 0;                      // paragraphs open
  bool page_span_in_section_ = false;  // a second one starts a section
  bool break_after_ = false;
  bool ignored_ = false;
};

}  // namespace pfsconv
