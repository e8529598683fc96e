// A librevenge text interface that writes an OpenDocument text as the
// document comes: the body's XML goes to `body` in pieces as it is made, so
// that nothing of it is kept; what comes before the body in the files (the
// metadata, the fonts, the styles, the master pages with the header and
// footer) is kept until endDocument and then written by the calls below.
// What is kept grows with the number of distinct styles, not with the text.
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

#include <librevenge/librevenge.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/null_text.h"
#include "formats/odf_styles.h"
#include "formats/typeface.h"
#include "formats/xml_writer.h"
#include "model/known_properties.h"
#include "model/utf8_text.h"

namespace pfsconv {

class OdtTextGenerator : public NullText, public Utf8Text, public KnownProperties {
 public:
  using Output = std::function<void(std::string_view)>;
  // flat: one XML file (.fodt), whose head is flatHead(); else the package's
  // content.xml, whose head is contentHead().
  OdtTextGenerator(const Typeface& face, bool flat, Output body);

  void setDocumentMetaData(const librevenge::RVNGPropertyList& props) override;
  void endDocument() override;
  void openPageSpan(const librevenge::RVNGPropertyList& props) override;
  void openHeader(const librevenge::RVNGPropertyList& props) override;
  void closeHeader() override { CloseRegion(); }
  void openFooter(const librevenge::RVNGPropertyList& props) override;
  void closeFooter() override { CloseRegion(); }
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void closeParagraph() override;
  void openSpan(const librevenge::RVNGPropertyList& props) override;
  void closeSpan() override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertSpace() override;
  void insertTab() override;
  void insertLineBreak() override;
  void openComment(const librevenge::RVNGPropertyList& props) override;
  void closeComment() override;

  void insertUtf8(std::string_view text) override;
  void openKnownParagraph(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;
  void openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) override;

  // After endDocument: the streams, or the heads that go before the body.
  // The heads, which hold every automatic style, are handed on in pieces.
  void contentHead(const Output& take) const;
  void flatHead(const Output& take) const;
  std::string styles() const;
  std::string meta() const;
  static std::string settings();
  static std::string manifest();

 private:
  struct Region {
    XmlWriter writer;
    std::vector<std::string> styles;  // of its paragraphs, for their parents
  };
  struct MasterPage {
    std::size_t layout;  // 0 for PL2
    std::optional<Region> header, footer;
  };
  // The style last found for the properties of an id, by id, and the
  // start tag that names it.
  struct KnownStyle {
    std::uint32_t id = 0;
    const std::string* name = nullptr;
    std::string tag;
  };
  static constexpr std::size_t kKnown = 64;

  XmlWriter& out() { return region_ != nullptr ? region_->writer : body_; }
  OdfZone zone() const { return region_ != nullptr ? OdfZone::kMaster : OdfZone::kBody; }
  void OpenRegion(bool footer);
  void CloseRegion();
  void StartParagraph(const std::string& style);
  void Text(std::string_view text);

  void Head(XmlWriter& out, const char* element) const;
  void FontFaces(XmlWriter& out) const;
  void Metadata(XmlWriter& out) const;
  void OfficeStyles(XmlWriter& out) const;
  void PageLayouts(XmlWriter& out) const;
  void PageStyles(XmlWriter& out, bool bodyFollows, const std::function<void()>& written) const;
  void BodyStart(XmlWriter& out, const char* element) const;
  void MasterPages(XmlWriter& out) const;
  std::string_view MasterParent(const std::string& style, bool bodyFollows) const;
  static void PassOn(XmlWriter& out, const Output& take);

  const Typeface& face_;
  const bool flat_;
  Output output_;
  XmlWriter body_;
  bool anyBody_ = false;
  Region* region_ = nullptr;  // the header or footer being written

  OdfStyleTable styles_;
  std::optional<librevenge::RVNGPropertyList> metadata_;
  std::vector<librevenge::RVNGPropertyList> layouts_;  // PL2 on
  std::deque<MasterPage> masterPages_;                 // PM2 on; a region stays where it is
  bool masterPending_ = false;  // the page span's first body paragraph is to come
  int depth_ = 0;               // open paragraphs: a comment holds its own
  bool afterWord_ = false;      // the last character written was neither a space nor a break
  std::array<KnownStyle, kKnown> knownParagraphs_{}, knownSpans_{};
};

}  // namespace pfsconv
