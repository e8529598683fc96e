// The OpenDocument text's body as it comes, and the rest at the end.
#include "formats/odt_text_generator.h"

#include <cstring>
#include <utility>

#include "formats/measure.h"
#include "formats/printed_page.h"

namespace pfsconv {
namespace {

// ODF 1.2, the version ISO/IEC 26300 standardises and preservation policies
// name; every consumer of ours reads it.
constexpr std::string_view kOdfVersion = "1.2";

// Every stream declares the same namespaces.
constexpr std::string_view kDocumentAttributes =
    " xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\""
    " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\""
    " xmlns:math=\"http://www.w3.org/1998/Math/MathML\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// The version, then the namespaces, as attributes.
std::string VersionAndNamespaces() {
  // Starts with a space, so that the result can be put straight after an element's name.
  std::string attributes = " office:version=\"";
  attributes += kOdfVersion;
  attributes += '"';
  attributes += kDocumentAttributes;
  return attributes;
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
// Text_Body, Header and Footer are the parents that MasterParent and the body's styles name, so a
// change of name here must be made there too. Standard, which these inherit from directly or
// through another, is written by OfficeStyles just before.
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
// The element is left open: PageLayouts puts a footnote separator inside it and then closes it.
constexpr std::string_view kDefaultPageProperties =
    "<style:page-layout-properties fo:margin-bottom=\"1.0000in\" fo:margin-left=\"1.0000in\" "
    "fo:margin-right=\"1.0000in\" fo:margin-top=\"1.0000in\" fo:page-height=\"11.0000in\" "
    "fo:page-width=\"8.5000in\" style:footnote-max-height=\"0.0000in\" "
    "style:print-orientation=\"portrait\" style:writing-mode=\"lr-tb\">";
// These take the names PM0 and PM1 with the layouts PL0 and PL1, which is why the document's own
// pages and layouts are numbered from 2.
constexpr std::string_view kDefaultMasterPages =
    "<style:master-page style:display-name=\"Standard\" style:name=\"PM0\" "
    "style:page-layout-name=\"PL0\"/><style:master-page style:display-name=\"EndNote\" "
    "style:name=\"PM1\" style:page-layout-name=\"PL1\"/>";

// The package's version, on the manifest and on its entry for the document.
constexpr std::string_view kManifestHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
    "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"";
// This piece and its neighbours break off inside a quoted version value; manifest() sets the
// version in between, so their order and their quotes belong together.
constexpr std::string_view kManifestRoot =
    "\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"";
constexpr std::string_view kManifest =
    "\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
    "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/><manifest:file-entry "
    "manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/><manifest:file-entry "
    "manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/><manifest:file-"
    "entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";

}  // namespace

// The flag decides in End which root element is closed after the body, so it must agree with the
// head put before it: flatHead when set, contentHead otherwise.
OdtTextGenerator::OdtTextGenerator(const Typeface& face, bool flat, Output body)
    : face_(face), flat_(flat), output_(std::move(body)) {}

void OdtTextGenerator::Begin(const DocumentInfo& info, const PageLayout& page) {
  info_ = info;
  // The page's measures are formatted once, as attributes that each start with a space, and
  // PageLayouts repeats them in every layout it writes for the document. A further Begin replaces
  // them.
  layout_.clear();
  const auto attribute = [this](std::string_view key, const std::string& value) {
    layout_ += ' ';
    layout_ += key;
    layout_ += "=\"";
    layout_ += value;
    layout_ += '"';
  };
  attribute("fo:margin-bottom", Inches(page.marginBottom));
  attribute("fo:margin-left", Inches(page.marginLeft));
  attribute("fo:margin-right", Inches(page.marginRight));
  attribute("fo:margin-top", Inches(page.marginTop));
  attribute("fo:page-height", Inches(page.height));
  attribute("fo:page-width", Inches(page.width));
  attribute("style:footnote-max-height", Inches(0));
  if (page.landscape()) attribute("style:print-orientation", "landscape");
  attribute("style:writing-mode", "lr-tb");
  // The new page gets its header and footer from the Region calls that follow. The pending flag
  // makes the next body paragraph name this page in its style, which is how ODF puts a master page
  // into effect.
  masterPages_.emplace_back();
  masterPending_ = true;
}

// A region replaces what it had.
void OdtTextGenerator::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  // A region that comes before any Begin still needs a page to belong to.
  if (masterPages_.empty()) masterPages_.emplace_back();
  MasterPage& page = masterPages_.back();
  std::optional<RegionXml>& region = kind == RegionKind::kFooter ? page.footer : page.header;
  region.emplace();
  // While this is set, Play notes the names of the styles it uses in the region, leaves the
  // pending master page alone and passes nothing on to the output.
  region_ = &*region;
  // Both caches hold style names of one zone. They are emptied before the region and again after
  // it, or a header would use the body's styles and the body the header's.
  knownParagraphs_ = {};
  spanTags_ = {};
  for (const RegionParagraph& p : paragraphs) Play(p.format, false, p.runs);
  region_ = nullptr;
  knownParagraphs_ = {};
  spanTags_ = {};
}

void OdtTextGenerator::Paragraph(const ParagraphFormat& format, bool breakBefore,
                                 std::span<const Run> runs) {
  Play(format, breakBefore, runs);
}

const std::string& OdtTextGenerator::SpanTag(unsigned attrs) {
  // The same reduction as in OdfStyleTable::Span, so the index stays in range and picks the tag of
  // the style that Span would give.
  std::string& tag = spanTags_[attrs % kAttributeSets];
  if (tag.empty()) tag = "text:span text:style-name=\"" + styles_.Span(attrs, zone()) + '"';
  return tag;
}

void OdtTextGenerator::Play(const ParagraphFormat& format, bool breakBefore,
                            std::span<const Run> runs) {
  // A paragraph starts as if after a space, so that a leading space is written out and not dropped
  // by the reader.
  afterWord_ = false;
  // The first body paragraph after Begin bypasses the cache: its style carries the master page,
  // and a later paragraph of the same format must not pick it up and name the page again.
  if (region_ == nullptr && masterPending_) {
    masterPending_ = false;
    // With one page so far this gives PM2, the name MasterPages writes for index 0.
    StartParagraph(styles_.Paragraph(format, breakBefore, OdfZone::kBody,
                                     "PM" + std::to_string(masterPages_.size() + 1)));
  } else {
    // Format and break make one number: id 3 gives 6 without a page break and 7 with one.
    const std::uint32_t key = format.id * 2 + (breakBefore ? 1 : 0);
    KnownStyle& known = knownParagraphs_[key % kKnown];
    // Two keys that share a slot push each other out, which costs only another lookup in the style
    // table. Key 0 is looked up every time, so it can't be mistaken for a slot not yet filled.
    if (key == 0 || known.key != key) {
      known.key = key;
      // The pointer stays good as more styles are made, because the table keeps them in a deque
      // and never removes one.
      known.name = &styles_.Paragraph(format, breakBefore, zone());
      known.tag = "text:p text:style-name=\"" + *known.name + '"';
    }
    // Noted on a cache hit as well, since each region needs its own list for MasterParent to
    // search.
    if (region_ != nullptr) region_->styles.push_back(*known.name);
    out().Start(known.tag);
  }
  for (const Run& run : runs) {
    if (run.note) {
      // A note holds a paragraph of its own.
      out().Start("office:annotation");
      afterWord_ = false;
      StartParagraph(styles_.NoteParagraph(zone()));
      // A note's text is plain, whatever attributes its run carries.
      out().Start(SpanTag(0));
      Text(run.text);
      out().Close("text:span");
      out().Close("text:p");
      out().Close("office:annotation");
      continue;
    }
    out().Start(SpanTag(run.attrs));
    std::string_view text = run.text;
    // Each round writes the text up to the next tab and then the tab, so "a\tb" gives a, the tab
    // element, b. The test for the end comes after Text, or the last piece would be lost.
    for (;;) {
      const std::size_t tab = text.find('\t');
      Text(text.substr(0, tab));
      if (tab == std::string_view::npos) break;
      // A space right after a tab would be collapsed by the reader, so it is treated like one that
      // starts the paragraph.
      afterWord_ = false;
      out().Raw("<text:tab/>");
      text.remove_prefix(tab + 1);
    }
    out().Close("text:span");
  }
  out().Close("text:p");
  // Body paragraphs leave for the output one at a time, so the body need not be held in memory. A
  // region's XML stays in its writer until MasterPages needs it.
  if (region_ == nullptr) {
    anyBody_ = true;
    PassOn(body_, output_);
  }
}

void OdtTextGenerator::StartParagraph(const std::string& style) {
  if (region_ != nullptr) region_->styles.push_back(style);
  out().Start("text:p text:style-name=\"" + style + '"');
}

// A space after a character stays as it is, unless it ends the piece of
// text (and so may end the paragraph); every other one is written out.
void OdtTextGenerator::Text(std::string_view text) {
  // An empty piece changes nothing, so what came before it still counts for the next one;
  // text.back() below also needs at least one character.
  if (text.empty()) return;
  XmlWriter& w = out();
  std::size_t start = 0;  // of the part not yet written
  // For "a  b " the space at 1 follows a letter and stays, the one at 2 follows a space and
  // becomes an element, and the one at 4 ends the piece and becomes one too. The result is a, a
  // space, an element, b, an element.
  for (std::size_t i = text.find(' '); i != std::string_view::npos; i = text.find(' ', i)) {
    // For a piece's first character, the flag left by the piece before it stands in for the
    // previous character, since a paragraph's text may be split over several runs.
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

void OdtTextGenerator::End() {
  region_ = nullptr;
  // Pairs with BodyStart: with no body paragraph, that has already closed the body and the root,
  // and closing them here again would break the XML.
  if (anyBody_) {
    body_.Raw(flat_ ? "</office:text></office:body></office:document>"
                    : "</office:text></office:body></office:document-content>");
  }
  if (!body_.str().empty()) output_(body_.str());
  // Swapping with an empty string gives the memory back, which clear() need not do.
  std::string().swap(body_.str());
}

// Opens the root element and leaves it open. styles() and meta() close it themselves; for the
// content and flat streams, End or BodyStart does.
void OdtTextGenerator::Head(XmlWriter& out, const char* element) const {
  out.Declaration();
  std::string tag = element;
  // A flat file has no mimetype entry of a package to tell its kind, so the root says it.
  if (std::strcmp(element, "office:document") == 0) {
    tag += " office:mimetype=\"application/vnd.oasis.opendocument.text\"";
  }
  tag += VersionAndNamespaces();
  out.Start(tag);
}

// The typeface, and the symbols' font.
void OdtTextGenerator::FontFaces(XmlWriter& out) const {
  out.Raw("<office:font-face-decls><style:font-face style:font-family-generic=\"");
  out.Raw(face_.generic);
  out.Raw("\" style:font-pitch=\"");
  out.Raw(face_.pitch);
  out.Raw("\" style:name=\"");
  // Raw adds no escaping of its own, so names that may hold an ampersand or a quote are escaped
  // first. OfficeStyles refers to the font by this same family name, and the two must match.
  out.Raw(EscapeXmlAttribute(face_.family));
  out.Raw("\" svg:font-family=\"");
  out.Raw(EscapeXmlAttribute(std::string(face_.family) + ";" + std::string(face_.fallbacks)));
  out.Raw(
      "\"/><style:font-face style:font-charset=\"x-symbol\" style:name=\"StarSymbol\" "
      "svg:font-family=\"StarSymbol\"/></office:font-face-decls>");
}

void OdtTextGenerator::Metadata(XmlWriter& out) const {
  // Without a Begin there is no information, and the element is left out altogether.
  if (!info_) return;
  out.Start("office:meta");
  for (const auto& [element, value] :
       {std::pair{"dc:date", &info_->date}, std::pair{"dc:description", &info_->description},
        std::pair{"dc:language", &info_->language}, std::pair{"dc:title", &info_->title},
        std::pair{"meta:generator", &info_->generator}}) {
    // Fields the document doesn't have are omitted rather than written as empty elements.
    if (value->empty()) continue;
    out.Start(element);
    out.Text(*value);
    out.Close(element);
  }
  out.Close("office:meta");
}

void OdtTextGenerator::OfficeStyles(XmlWriter& out) const {
  out.Start("office:styles");
  out.Raw(kDefaultStyles);
  out.Raw(
      "<style:style style:class=\"text\" style:family=\"paragraph\" "
      "style:name=\"Standard\"><style:text-properties fo:font-size=\"");
  std::string size;
  AppendMeasure(size, kFontSizePoints, "pt");
  out.Raw(size);
  out.Raw("\" style:font-name=\"");
  out.Raw(EscapeXmlAttribute(face_.family));
  out.Raw("\"/></style:style>");
  out.Raw(kNamedStyles);
  out.Close("office:styles");
}

void OdtTextGenerator::PageLayouts(XmlWriter& out) const {
  // PL0 and PL1 are written for every document, because the default master pages refer to them.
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
  if (!info_) return;
  // PL2 and, for pages with a header or a footer, the same page with a
  // blank row between the body and each of them, as printed.
  std::array<bool, kPageRegions> used{};
  // Indexed by the combination of regions a page has. Pages with the same combination share one
  // layout, and one that no page uses is not written.
  used[0] = masterPages_.empty();
  for (const MasterPage& page : masterPages_) used[page.Regions()] = true;
  for (std::size_t regions = 0; regions < kPageRegions; ++regions) {
    if (!used[regions]) continue;
    // The layout's number is the combination plus 2, so a page with neither header nor footer uses
    // PL2. MasterPages works out the same number and must be kept in step.
    out.Raw("<style:page-layout style:name=\"PL" + std::to_string(regions + 2) +
            "\"><style:page-layout-properties");
    out.Raw(layout_);
    out.Raw(">");
    out.Raw(kFootnoteSeparator);
    out.Raw("</style:page-layout-properties>");
    if (regions & kHeaderRegion) {
      // One printed row in points: 72 points to the inch divided by the rows in an inch, so six
      // rows to the inch would give 12.0000pt.
      out.Raw("<style:header-style><style:header-footer-properties fo:margin-bottom=\"" +
              Points(72 / kRowsPerInch) + "\" fo:min-height=\"0in\"/></style:header-style>");
    }
    if (regions & kFooterRegion) {
      out.Raw("<style:footer-style><style:header-footer-properties fo:margin-top=\"" +
              Points(72 / kRowsPerInch) + "\" fo:min-height=\"0in\"/></style:footer-style>");
    }
    out.Raw("</style:page-layout>");
  }
}

// The parent of a style of the header or footer: Header or Footer, the
// header's first where both use it; one that neither uses any more (a
// region replaced) keeps Standard, or Text Body where a body follows.
std::string_view OdtTextGenerator::MasterParent(const std::string& style, bool bodyFollows) const {
  // The outer loop runs over the kind of region and the inner one over pages, so a header on any
  // page wins over a footer on an earlier one.
  for (bool footer : {false, true}) {
    for (const MasterPage& page : masterPages_) {
      const std::optional<RegionXml>& region = footer ? page.footer : page.header;
      if (!region) continue;
      for (const std::string& used : region->styles) {
        if (used == style) return footer ? "Footer" : "Header";
      }
    }
  }
  return bodyFollows ? "Text_Body" : "Standard";
}

void OdtTextGenerator::MasterPages(XmlWriter& out) const {
  out.Start("office:master-styles");
  out.Raw(kDefaultMasterPages);
  for (std::size_t i = 0; i < masterPages_.size(); ++i) {
    const MasterPage& page = masterPages_[i];
    // Index 0 becomes PM2, the name that Play gave to the first paragraph's style for that page.
    out.Start("style:master-page style:name=\"PM" + std::to_string(i + 2) +
              "\" style:page-layout-name=\"PL" + std::to_string(page.Regions() + 2) + '"');
    for (bool footer : {false, true}) {
      const std::optional<RegionXml>& region = footer ? page.footer : page.header;
      if (!region) continue;
      const char* element = footer ? "style:footer" : "style:header";
      out.Start(element);
      // The region's XML was finished and escaped when it was played, so it goes in as it is.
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
  // Opens the text element for the paragraphs already sent to the output, which follow this head
  // in the finished stream and are closed by End. The element passed in must be the root that Head
  // opened.
  out.Start("office:body");
  if (anyBody_) {
    out.Raw("<office:text>");
    return;
  }
  out.Raw("<office:text/></office:body></");
  out.Raw(element);
  out.Raw(">");
}

// To be called once the body is complete, although its bytes come before the body's: only then are
// all styles known, and whether there is a body at all.
void OdtTextGenerator::contentHead(const Output& take) const {
  XmlWriter out;
  // Called after each style, so that a long list of styles is handed on as it is written instead
  // of piling up in the writer.
  const auto written = [&] { PassOn(out, take); };
  Head(out, "office:document-content");
  FontFaces(out);
  out.Start("office:automatic-styles");
  styles_.Write(
      out, OdfZone::kBody, [](const std::string&) { return "Text_Body"; }, written);
  out.Close("office:automatic-styles");
  BodyStart(out, "office:document-content");
  // Whatever was gathered since the last style was handed on, the body's start included, goes out
  // here.
  take(out.str());
}

void OdtTextGenerator::flatHead(const Output& take) const {
  XmlWriter out;
  const auto written = [&] { PassOn(out, take); };
  Head(out, "office:document");
  Metadata(out);
  FontFaces(out);
  OfficeStyles(out);
  out.Start("office:automatic-styles");
  // Both zones' styles share one element in a flat file. Their names can't clash, since those of
  // the header and footer carry _M. The flag gives a style that no region uses any more the parent
  // Text_Body.
  PageStyles(out, true, written);
  styles_.Write(
      out, OdfZone::kBody, [](const std::string&) { return "Text_Body"; }, written);
  out.Close("office:automatic-styles");
  MasterPages(out);
  BodyStart(out, "office:document");
  take(out.str());
}

std::string OdtTextGenerator::styles() const {
  XmlWriter out;
  Head(out, "office:document-styles");
  FontFaces(out);
  OfficeStyles(out);
  out.Start("office:automatic-styles");
  // No callback: this stream is returned as one string, so nothing is handed on along the way.
  PageStyles(out, false, {});
  out.Close("office:automatic-styles");
  MasterPages(out);
  out.Close("office:document-styles");
  // str() refers to a member of the writer, so a plain return would copy the string; the writer is
  // done with, and its text can be moved out.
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
  // The settings are an empty root, yet the stream has to exist because the manifest lists it.
  out.Start("office:document-settings" + VersionAndNamespaces());
  out.Close("office:document-settings");
  return std::move(out.str());
}

std::string OdtTextGenerator::manifest() {
  std::string xml(kManifestHead);
  // The version goes in twice, once for the manifest itself and once for its entry of the whole
  // document, each time closing the quote the piece before it left open.
  for (std::string_view piece : {kOdfVersion, kManifestRoot, kOdfVersion, kManifest}) xml += piece;
  return xml;
}

}  // namespace pfsconv
