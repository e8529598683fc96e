// Writes a WordprocessingML document as the document comes: the body's XML
// and the comments' go out in pieces as they are made, each paragraph with
// its own properties, so that nothing of the body is kept and a document
// with a new look on every line costs no more than one with a single look.
// The header and the footer, a few lines each, are kept until the end; so
// are the parts that are small and known only then.
//
// Every part keeps the transitional schema's order of elements, which
// consumers that read by position rely on: pPr first in a paragraph, then
// in pPr pStyle, pageBreakBefore, tabs, spacing, ind, jc; in rPr b, bCs,
// i, iCs, u, vertAlign; in sectPr the references, then pgSz and pgMar.
//
// Lines are set at the printer's exact pitch, the typeface and its size in
// the document defaults, the header and footer inside the page margins (as
// the printer put them) with the body a blank row after them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/streamed_xml_document.h"
#include "formats/typeface.h"
#include "formats/xml_writer.h"
#include "model/text_document.h"

namespace pfsconv {

class DocxDocument : public StreamedXmlDocument {
 public:
  // body takes word/document.xml, comments word/comments.xml, in pieces.
  DocxDocument(const Typeface& face, Output body, Output comments);

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

  // After End: the other parts. Those that are absent are empty.
  bool anyComments() const { return comments_ > 0; }
  const std::string& header() const { return header_; }
  const std::string& footer() const { return footer_; }
  std::string contentTypes() const;
  static std::string packageRelationships();
  std::string documentRelationships() const;
  std::string styles() const;
  std::string settings() const;
  std::string fontTable() const;
  std::string coreProperties() const;
  std::string appProperties() const;

 private:
  // The properties last made for a format, by its id and page break.
  struct KnownProperties {
    std::uint32_t key = 0;
    std::string xml;
  };
  static constexpr std::size_t kKnown = 64;

  // Space before and after a paragraph, in twips.
  struct Spacing {
    std::int32_t before = 0, after = 0;
  };
  void Play(XmlWriter& out, const ParagraphFormat& format, bool breakBefore,
            std::span<const Run> runs, std::string_view style, Spacing spacing);
  const std::string& PropertiesOf(const ParagraphFormat& format, bool breakBefore,
                                  std::string_view style, Spacing spacing);
  void Note(XmlWriter& out, std::string_view text);
  static void TextRun(XmlWriter& out, const std::string& runProperties, std::string_view text);
  std::string RegionPart(std::string_view root, const std::string& xml) const;

  const Typeface& face_;
  Output bodyOutput_, commentsOutput_;
  XmlWriter body_, commentsXml_;
  DocumentInfo info_;
  PageLayout page_;
  bool begun_ = false;
  bool anyBody_ = false;
  std::uint64_t comments_ = 0;
  std::string header_, footer_;  // the parts, empty when there is none
  std::array<KnownProperties, kKnown> known_{};
  std::array<std::string, kAttributeSets> runProperties_;
};

}  // namespace pfsconv
