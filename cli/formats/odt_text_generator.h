// Writes an OpenDocument text as the document comes: the body's XML goes to `body` in pieces as it
// is made, so that nothing of it is kept; what comes before the body in the files (the metadata,
// the fonts, the styles, the master pages with the header and footer) is kept until End and then
// written by the calls below. What is kept grows with the number of distinct styles, not with the
// text.
//
// The body's bytes end with the document's last element; the package puts
// the head (content.xml's or the flat file's) before them.
//
// ODF collapses runs of spaces and drops leading ones, which old documents
// use to line text up: those become explicit spaces (<text:s/>). The
// typeface goes into the named default paragraph style, Standard, that
// every other paragraph style inherits from, through the named styles
// Header, Footer and Text Body.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/odf_styles.h"
#include "formats/streamed_xml_document.h"
#include "formats/typeface.h"
#include "formats/xml_writer.h"
#include "model/text_document.h"

namespace pfsconv {

class OdtTextGenerator : public StreamedXmlDocument {
 public:
  // flat: one XML file (.fodt), whose head is flatHead(); else the package's
  // content.xml, whose head is contentHead().
  OdtTextGenerator(const Typeface& face, bool flat, Output body);

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

  // After End: the streams, or the heads that go before the body.
  // The heads, which hold every automatic style, are handed on in pieces.
  void contentHead(const Output& take) const;
  void flatHead(const Output& take) const;
  std::string styles() const;
  std::string meta() const;
  static std::string settings();
  static std::string manifest();

 private:
  struct RegionXml {
    XmlWriter writer;
    std::vector<std::string> styles;  // of its paragraphs, for their parents
  };
  static constexpr std::size_t kHeaderRegion = 1, kFooterRegion = 2, kPageRegions = 4;
  struct MasterPage {
    std::optional<RegionXml> header, footer;
    // Which of the header and footer the page has, kHeaderRegion and
    // kFooterRegion; its page layout is PL2 and this.
    std::size_t Regions() const {
      return (header ? kHeaderRegion : 0) | (footer ? kFooterRegion : 0);
    }
  };
  // The style last found for a format, by its id and page break, and the
  // start tag that names it.
  struct KnownStyle {
    std::uint32_t key = 0;
    const std::string* name = nullptr;
    std::string tag;
  };
  static constexpr std::size_t kKnown = 64;

  XmlWriter& out() { return region_ != nullptr ? region_->writer : body_; }
  OdfZone zone() const { return region_ != nullptr ? OdfZone::kMaster : OdfZone::kBody; }
  void Play(const ParagraphFormat& format, bool breakBefore, std::span<const Run> runs);
  void StartParagraph(const std::string& style);
  void Text(std::string_view text);
  const std::string& SpanTag(unsigned attrs);

  void Head(XmlWriter& out, const char* element) const;
  void FontFaces(XmlWriter& out) const;
  void Metadata(XmlWriter& out) const;
  void OfficeStyles(XmlWriter& out) const;
  void PageLayouts(XmlWriter& out) const;
  void PageStyles(XmlWriter& out, bool bodyFollows, const std::function<void()>& written) const;
  void BodyStart(XmlWriter& out, const char* element) const;
  void MasterPages(XmlWriter& out) const;
  std::string_view MasterParent(const std::string& style, bool bodyFollows) const;

  const Typeface& face_;
  const bool flat_;
  Output output_;
  XmlWriter body_;
  bool anyBody_ = false;
  RegionXml* region_ = nullptr;  // the header or footer being written

  OdfStyleTable styles_;
  std::optional<DocumentInfo> info_;
  std::string layout_;                  // PL2's properties, as attributes
  std::deque<MasterPage> masterPages_;  // PM2; a region stays where it is
  bool masterPending_ = false;          // the page's first body paragraph is to come
  bool afterWord_ = false;  // the last character written was neither a space nor a break
  std::array<KnownStyle, kKnown> knownParagraphs_{};
  std::array<std::string, kAttributeSets> spanTags_;  // of the zone being written
};

}  // namespace pfsconv
