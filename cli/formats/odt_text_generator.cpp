// The OpenDocument text's body as it comes, and the rest at the end.
#include "formats/odt_text_generator.h"

#include <cstring>
#include <utility>

namespace pfsconv {
namespace {

// Bytes of the body gathered before they are handed on.
constexpr std::size_t kPiece = 64 * 1024;

// ODF 1.2, the version ISO/IEC 26300 standardises and preservation policies
// name; every consumer of ours reads it.
constexpr std::string_view kOdfVersion = "1.2";

// Every stream declares the same namespaces.
librevenge::RVNGPropertyList DocumentAttributes() {
  librevenge::RVNGPropertyList a;
  static constexpr std::pair<const char*, const char*> kNamespaces[] = {
      {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
      {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
      {"dc", "http://purl.org/dc/elements/1.1/"},
      {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
      {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
      {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
      {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
      {"math", "http://www.w3.org/1998/Math/MathML"},
      {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
      {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
      {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
      {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
      {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
      {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
      {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
      {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
      {"xlink", "http://www.w3.org/1999/xlink"}};
  for (const auto& [prefix, uri] : kNamespaces)
    a.insert(("xmlns:" + std::string(prefix)).c_str(), uri);
  // As text: a number would be written with four decimals.
  a.insert("office:version",
           librevenge::RVNGPropertyFactory::newStringProp(std::string(kOdfVersion).c_str()));
  return a;
}

// The named styles every document has, around Standard, which carries the
// typeface.
constexpr std::string_view kDefaultStyles =
    "<style:default-style style:family=\"graphic\"/><style:default-style "
    "style:family=\"paragraph\"><style:paragraph-properties style:line-break=\"strict\" "
    "style:punctuation-wrap=\"hanging\" style:tab-stop-distance=\"0.5in\" "
    "style:text-autospace=\"ideograph-alpha\" style:writing-mode=\"page\"/><style:text-"
    "properties style:use-window-font-color=\"true\"/></style:default-style><style:default-style "
    "style:family=\"table\"/><style:default-style style:family=\"table-row\"><style:table-row-"
    "properties fo:keep-together=\"auto\"/></style:default-style><style:default-style "
    "style:family=\"table-column\"/><style:default-style style:family=\"table-cell\"/>";
constexpr std::string_view kNamedStyles =
    "<style:style style:class=\"text\" style:display-name=\"Text Body\" "
    "style:family=\"paragraph\" style:name=\"Text_Body\" style:parent-style-name=\"Standard\"/>"
    "<style:style style:class=\"extra\" style:display-name=\"Table Contents\" "
    "style:family=\"paragraph\" style:name=\"Table_Contents\" "
    "style:parent-style-name=\"Text_Body\"/><style:style style:class=\"extra\" "
    "style:display-name=\"Table Heading\" style:family=\"paragraph\" "
    "style:name=\"Table_Heading\" style:parent-style-name=\"Table_Contents\"/><style:style "
    "style:class=\"list\" style:display-name=\"List\" style:family=\"paragraph\" "
    "style:name=\"List\" style:parent-style-name=\"Text_Body\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Header\" style:family=\"paragraph\" "
    "style:name=\"Header\" style:parent-style-name=\"Standard\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Footer\" style:family=\"paragraph\" "
    "style:name=\"Footer\" style:parent-style-name=\"Standard\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Caption\" style:family=\"paragraph\" "
    "style:name=\"Caption\" style:parent-style-name=\"Standard\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Footnote\" style:family=\"paragraph\" "
    "style:name=\"Footnote\" style:parent-style-name=\"Standard\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Endnote\" style:family=\"paragraph\" "
    "style:name=\"Endnote\" style:parent-style-name=\"Standard\"/><style:style "
    "style:class=\"extra\" style:display-name=\"Index\" style:family=\"paragraph\" "
    "style:name=\"Index\" style:parent-style-name=\"Standard\"/>"
    "<style:style style:display-name=\"Footnote_Symbol\" style:family=\"text\" "
    "style:name=\"Footnote_Symbol\"><style:text-properties style:text-position=\"super "
    "58%\"/></style:style><style:style style:display-name=\"Endnote_Symbol\" "
    "style:family=\"text\" style:name=\"Endnote_Symbol\"><style:text-properties "
    "style:text-position=\"super 58%\"/></style:style><style:style "
    "style:display-name=\"Footnote_anchor\" style:family=\"text\" "
    "style:name=\"Footnote_anchor\"><style:text-properties style:text-position=\"super "
    "58%\"/></style:style><style:style style:display-name=\"Endnote_anchor\" "
    "style:family=\"text\" style:name=\"Endnote_anchor\"><style:text-properties "
    "style:text-position=\"super 58%\"/></style:style><text:linenumbering-configuration "
    "style:num-format=\"1\" text:increment=\"5\" text:number-lines=\"false\" "
    "text:number-position=\"left\" text:offset=\"0.1965in\"/><text:notes-configuration "
    "style:num-format=\"1\" text:citation-body-style-name=\"Footnote_anchor\" "
    "text:citation-style-name=\"Footnote_Symbol\" text:footnotes-position=\"page\" "
    "text:note-class=\"footnote\" text:start-numbering-at=\"document\" "
    "text:start-value=\"0\"/><text:notes-configuration style:num-format=\"i\" "
    "text:citation-body-style-name=\"Endnote_anchor\" text:citation-style-name=\"Endnote_"
    "Symbol\" text:master-page-name=\"Endnote\" text:note-class=\"endnote\" "
    "text:start-value=\"0\"/>";

// The pages of the default master page and of endnotes, before the
// document's own.
constexpr std::string_view kFootnoteSeparator =
    "<style:footnote-sep style:adjustment=\"left\" style:color=\"#000000\" "
    "style:distance-after-sep=\"0.0398in\" style:distance-before-sep=\"0.0398in\" "
    "style:rel-width=\"25.0000%\" style:width=\"0.0071in\"/>";
constexpr std::string_view kDefaultPageProperties =
    "<style:page-layout-properties fo:margin-bottom=\"1.0000in\" fo:margin-left=\"1.0000in\" "
    "fo:margin-right=\"1.0000in\" fo:margin-top=\"1.0000in\" fo:page-height=\"11.0000in\" "
    "fo:page-width=\"8.5000in\" style:footnote-max-height=\"0.0000in\" "
    "style:print-orientation=\"portrait\" style:writing-mode=\"lr-tb\">";
constexpr std::string_view kDefaultMasterPages =
    "<style:master-page style:display-name=\"Standard\" style:name=\"PM0\" "
    "style:page-layout-name=\"PL0\"/><style:master-page style:display-name=\"EndNote\" "
    "style:name=\"PM1\" style:page-layout-name=\"PL1\"/>";

// The package's version, on the manifest and on its entry for the document.
constexpr std::string_view kManifestHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
    "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"";
constexpr std::string_view kManifestRoot =
    "\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"";
constexpr std::string_view kManifest =
    "\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
    "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/><manifest:file-entry "
    "manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/><manifest:file-entry "
    "manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/><manifest:file-"
    "entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";

const librevenge::RVNGPropertyList kNone;

}  // namespace

OdtTextGenerator::OdtTextGenerator(const Typeface& face, bool flat, Output body)
    : face_(face), flat_(flat), output_(std::move(body)) {}

void OdtTextGenerator::setDocumentMetaData(const librevenge::RVNGPropertyList& props) {
  metadata_ = props;
}

void OdtTextGenerator::openPageSpan(const librevenge::RVNGPropertyList& props) {
  librevenge::RVNGPropertyList layout;
  librevenge::RVNGPropertyList::Iter i(props);
  for (i.rewind(); i.next();) {
    if (i.child() == nullptr && std::strncmp(i.key(), "librevenge:", 11) != 0) {
      layout.insert(i.key(), i()->getStr());
    }
  }
  if (layout["style:footnote-max-height"] == nullptr) {
    layout.insert("style:footnote-max-height", 0.0, librevenge::RVNG_INCH);
  }
  if (layout["style:writing-mode"] == nullptr) layout.insert("style:writing-mode", "lr-tb");
  // Page spans of one look share their layout.
  std::size_t index = 0;
  const librevenge::RVNGString key = layout.getPropString();
  while (index < layouts_.size() && !(layouts_[index].getPropString() == key)) ++index;
  if (index == layouts_.size()) layouts_.push_back(layout);
  masterPages_.push_back({index, std::nullopt, std::nullopt});
  masterPending_ = true;
}

void OdtTextGenerator::openHeader(const librevenge::RVNGPropertyList&) { OpenRegion(false); }
void OdtTextGenerator::openFooter(const librevenge::RVNGPropertyList&) { OpenRegion(true); }

// A region opened again replaces what it had.
void OdtTextGenerator::OpenRegion(bool footer) {
  if (masterPages_.empty()) masterPages_.push_back({0, std::nullopt, std::nullopt});
  std::optional<Region>& region = footer ? masterPages_.back().footer : masterPages_.back().header;
  region.emplace();
  region_ = &*region;
  knownParagraphs_ = {};
  knownSpans_ = {};
}

void OdtTextGenerator::CloseRegion() {
  region_ = nullptr;
  knownParagraphs_ = {};
  knownSpans_ = {};
}

void OdtTextGenerator::openParagraph(const librevenge::RVNGPropertyList& props) {
  openKnownParagraph(props, 0);
}

void OdtTextGenerator::openKnownParagraph(const librevenge::RVNGPropertyList& props,
                                          std::uint32_t id) {
  afterWord_ = false;
  ++depth_;
  if (region_ == nullptr && masterPending_) {
    masterPending_ = false;
    StartParagraph(
        styles_.Paragraph(props, OdfZone::kBody, "PM" + std::to_string(masterPages_.size() + 1)));
    return;
  }
  KnownStyle& known = knownParagraphs_[id % kKnown];
  if (id == 0 || known.id != id) {
    known.id = id;
    known.name = &styles_.Paragraph(props, zone());
    known.tag = "text:p text:style-name=\"" + *known.name + '"';
  }
  if (region_ != nullptr) region_->styles.push_back(*known.name);
  out().Start(known.tag);
}

void OdtTextGenerator::StartParagraph(const std::string& style) {
  if (region_ != nullptr) region_->styles.push_back(style);
  out().Start("text:p text:style-name=\"" + style + '"');
}

void OdtTextGenerator::closeParagraph() {
  if (depth_ == 0) return;
  --depth_;
  out().Close("text:p");
  if (region_ == nullptr && depth_ == 0) {
    anyBody_ = true;
    if (body_.str().size() >= kPiece) {
      output_(body_.str());
      body_.str().clear();
    }
  }
}

void OdtTextGenerator::openSpan(const librevenge::RVNGPropertyList& props) {
  openKnownSpan(props, 0);
}

void OdtTextGenerator::openKnownSpan(const librevenge::RVNGPropertyList& props, std::uint32_t id) {
  KnownStyle& known = knownSpans_[id % kKnown];
  if (id == 0 || known.id != id) {
    known.id = id;
    known.tag = "text:span text:style-name=\"" + styles_.Span(props, zone()) + '"';
  }
  out().Start(known.tag);
}

void OdtTextGenerator::closeSpan() { out().Close("text:span"); }

void OdtTextGenerator::insertText(const librevenge::RVNGString& text) {
  Text(std::string_view(text.cstr(), text.size()));
}

void OdtTextGenerator::insertUtf8(std::string_view text) {
  for (;;) {
    const std::size_t tab = text.find('\t');
    std::string_view piece = text.substr(0, tab);
    // As a C string would have it: a NUL ends the piece.
    Text(piece.substr(0, piece.find('\0')));
    if (tab == std::string_view::npos) return;
    insertTab();
    text.remove_prefix(tab + 1);
  }
}

// A space after a character stays as it is, unless it ends the piece of
// text (and so may end the paragraph); every other one is written out.
void OdtTextGenerator::Text(std::string_view text) {
  if (text.empty()) return;
  XmlWriter& w = out();
  std::size_t start = 0;  // of the part not yet written
  for (std::size_t i = text.find(' '); i != std::string_view::npos; i = text.find(' ', i)) {
    const bool afterWord = i > 0 ? text[i - 1] != ' ' : afterWord_;
    if (!afterWord || i + 1 == text.size()) {
      w.Text(text.substr(start, i - start));
      w.Raw("<text:s/>");
      start = i + 1;
    }
    ++i;
  }
  w.Text(text.substr(start));
  afterWord_ = text.back() != ' ';
}

void OdtTextGenerator::insertSpace() {
  afterWord_ = false;
  out().Raw("<text:s/>");
}

void OdtTextGenerator::insertTab() {
  afterWord_ = false;
  out().Raw("<text:tab/>");
}

void OdtTextGenerator::insertLineBreak() {
  afterWord_ = false;
  out().Raw("<text:line-break/>");
}

void OdtTextGenerator::openComment(const librevenge::RVNGPropertyList&) {
  out().Start("office:annotation");
}

void OdtTextGenerator::closeComment() { out().Close("office:annotation"); }

void OdtTextGenerator::endDocument() {
  region_ = nullptr;
  if (anyBody_) {
    body_.Raw(flat_ ? "</office:text></office:body></office:document>"
                    : "</office:text></office:body></office:document-content>");
  }
  if (!body_.str().empty()) output_(body_.str());
  std::string().swap(body_.str());
}

void OdtTextGenerator::Head(XmlWriter& out, const char* element) const {
  out.Declaration();
  librevenge::RVNGPropertyList attributes = DocumentAttributes();
  if (std::strcmp(element, "office:document") == 0) {
    attributes.insert("office:mimetype", "application/vnd.oasis.opendocument.text");
  }
  out.Open(element, attributes);
}

void OdtTextGenerator::FontFaces(XmlWriter& out) const {
  out.Open("office:font-face-decls", kNone);
  librevenge::RVNGPropertyList font;
  font.insert("style:name", std::string(face_.family).c_str());
  font.insert("svg:font-family",
              (std::string(face_.family) + ";" + std::string(face_.fallbacks)).c_str());
  font.insert("style:font-family-generic", std::string(face_.generic).c_str());
  font.insert("style:font-pitch", std::string(face_.pitch).c_str());
  out.Open("style:font-face", font);
  out.Close("style:font-face");
  // The symbols' font, beside those that spans name.
  std::set<std::string> names = styles_.fonts();
  names.insert("StarSymbol");
  for (const std::string& name : names) {
    librevenge::RVNGPropertyList named;
    named.insert("style:name", name.c_str());
    named.insert("svg:font-family", name.c_str());
    if (name == "StarSymbol") named.insert("style:font-charset", "x-symbol");
    out.Open("style:font-face", named);
    out.Close("style:font-face");
  }
  out.Close("office:font-face-decls");
}

void OdtTextGenerator::Metadata(XmlWriter& out) const {
  if (!metadata_) return;
  out.Open("office:meta", kNone);
  std::string generator = "pfsconv " PFSCONV_VERSION;
  librevenge::RVNGPropertyList::Iter i(*metadata_);
  for (i.rewind(); i.next();) {
    if (i.child() != nullptr || i()->getStr().empty() ||
        std::strncmp(i.key(), "librevenge:", 11) == 0 ||
        std::strncmp(i.key(), "dcterms:", 8) == 0) {
      continue;
    }
    if (std::strcmp(i.key(), "meta:generator") == 0) {
      generator = i()->getStr().cstr();
      continue;
    }
    out.Open(i.key(), kNone);
    out.Text(i()->getStr().cstr());
    out.Close(i.key());
  }
  out.Open("meta:generator", kNone);
  out.Text(generator);
  out.Close("meta:generator");
  out.Close("office:meta");
}

void OdtTextGenerator::OfficeStyles(XmlWriter& out) const {
  out.Open("office:styles", kNone);
  out.Raw(kDefaultStyles);
  librevenge::RVNGPropertyList standard;
  standard.insert("style:name", "Standard");
  standard.insert("style:family", "paragraph");
  standard.insert("style:class", "text");
  out.Open("style:style", standard);
  librevenge::RVNGPropertyList text;
  text.insert("style:font-name", std::string(face_.family).c_str());
  text.insert("fo:font-size", kFontSizePoints, librevenge::RVNG_POINT);
  out.Open("style:text-properties", text);
  out.Close("style:text-properties");
  out.Close("style:style");
  out.Raw(kNamedStyles);
  out.Close("office:styles");
}

void OdtTextGenerator::PageLayouts(XmlWriter& out) const {
  out.Raw("<style:page-layout style:name=\"PL0\">");
  out.Raw(kDefaultPageProperties);
  out.Raw(kFootnoteSeparator);
  out.Raw(
      "</style:page-layout-properties></style:page-layout><style:page-layout "
      "style:name=\"PL1\">");
  out.Raw(kDefaultPageProperties);
  out.Raw(
      "<style:footnote-sep style:adjustment=\"left\" style:color=\"#000000\" "
      "style:rel-width=\"25.0000%\"/></style:page-layout-properties></style:page-layout>");
  for (std::size_t i = 0; i < layouts_.size(); ++i) {
    out.Raw("<style:page-layout style:name=\"PL" + std::to_string(i + 2) + "\">");
    out.Open("style:page-layout-properties", layouts_[i]);
    out.Raw(kFootnoteSeparator);
    out.Close("style:page-layout-properties");
    out.Raw("</style:page-layout>");
  }
}

// The parent of a style of the header or footer: Header or Footer, the
// header's first where both use it; one that neither uses any more (a
// region replaced) keeps Standard, or Text Body where a body follows.
std::string_view OdtTextGenerator::MasterParent(const std::string& style, bool bodyFollows) const {
  for (bool footer : {false, true}) {
    for (const MasterPage& page : masterPages_) {
      const std::optional<Region>& region = footer ? page.footer : page.header;
      if (!region) continue;
      for (const std::string& used : region->styles) {
        if (used == style) return footer ? "Footer" : "Header";
      }
    }
  }
  return bodyFollows ? "Text_Body" : "Standard";
}

void OdtTextGenerator::MasterPages(XmlWriter& out) const {
  out.Open("office:master-styles", kNone);
  out.Raw(kDefaultMasterPages);
  for (std::size_t i = 0; i < masterPages_.size(); ++i) {
    const MasterPage& page = masterPages_[i];
    out.Start("style:master-page style:name=\"PM" + std::to_string(i + 2) +
              "\" style:page-layout-name=\"PL" + std::to_string(page.layout + 2) + '"');
    for (bool footer : {false, true}) {
      const std::optional<Region>& region = footer ? page.footer : page.header;
      if (!region) continue;
      const char* element = footer ? "style:footer" : "style:header";
      out.Open(element, kNone);
      out.Raw(region->writer.str());
      out.Close(element);
    }
    out.Close("style:master-page");
  }
  out.Close("office:master-styles");
}

// The page layouts and the styles of the header and footer, which
// styles.xml and the flat file have.
void OdtTextGenerator::PageStyles(XmlWriter& out, bool bodyFollows,
                                  const std::function<void()>& written) const {
  PageLayouts(out);
  styles_.Write(
      out, OdfZone::kMaster,
      [this, bodyFollows](const std::string& style) { return MasterParent(style, bodyFollows); },
      written);
}

// The body's start; for an empty body, the whole of it and the document's end.
void OdtTextGenerator::BodyStart(XmlWriter& out, const char* element) const {
  out.Open("office:body", kNone);
  if (anyBody_) {
    out.Raw("<office:text>");
    return;
  }
  out.Raw("<office:text/></office:body></");
  out.Raw(element);
  out.Raw(">");
}

void OdtTextGenerator::contentHead(const Output& take) const {
  XmlWriter out;
  const auto written = [&] { PassOn(out, take); };
  Head(out, "office:document-content");
  FontFaces(out);
  out.Open("office:automatic-styles", kNone);
  styles_.Write(
      out, OdfZone::kBody, [](const std::string&) { return "Text_Body"; }, written);
  out.Close("office:automatic-styles");
  BodyStart(out, "office:document-content");
  take(out.str());
}

void OdtTextGenerator::flatHead(const Output& take) const {
  XmlWriter out;
  const auto written = [&] { PassOn(out, take); };
  Head(out, "office:document");
  Metadata(out);
  FontFaces(out);
  OfficeStyles(out);
  out.Open("office:automatic-styles", kNone);
  PageStyles(out, true, written);
  styles_.Write(
      out, OdfZone::kBody, [](const std::string&) { return "Text_Body"; }, written);
  out.Close("office:automatic-styles");
  MasterPages(out);
  BodyStart(out, "office:document");
  take(out.str());
}

// Hands on what `out` holds once it is a piece's worth.
void OdtTextGenerator::PassOn(XmlWriter& out, const Output& take) {
  if (out.str().size() < kPiece) return;
  take(out.str());
  out.str().clear();
}

std::string OdtTextGenerator::styles() const {
  XmlWriter out;
  Head(out, "office:document-styles");
  FontFaces(out);
  OfficeStyles(out);
  out.Open("office:automatic-styles", kNone);
  PageStyles(out, false, {});
  out.Close("office:automatic-styles");
  MasterPages(out);
  out.Close("office:document-styles");
  return std::move(out.str());
}

std::string OdtTextGenerator::meta() const {
  XmlWriter out;
  Head(out, "office:document-meta");
  Metadata(out);
  out.Close("office:document-meta");
  return std::move(out.str());
}

std::string OdtTextGenerator::settings() {
  XmlWriter out;
  out.Declaration();
  out.Open("office:document-settings", DocumentAttributes());
  out.Close("office:document-settings");
  return std::move(out.str());
}

std::string OdtTextGenerator::manifest() {
  std::string xml(kManifestHead);
  for (std::string_view piece : {kOdfVersion, kManifestRoot, kOdfVersion, kManifest}) xml += piece;
  return xml;
}

}  // namespace pfsconv
