// The WordprocessingML body as it comes, and the other parts at the end.
#include "formats/docx_document.h"

#include <cmath>
#include <utility>

#include "formats/printed_page.h"

namespace pfsconv {
namespace {

// Turns one document's paragraphs, header, footer and notes into the XML parts of a .docx package.
// Begin keeps the page and the document's data and opens the body; each paragraph is then written
// to the body buffer and passed on, while a header or footer is built whole and kept. A note in
// the body adds an entry to a separate comments part. End closes the body with the section's
// properties, which refer to the header and footer, so the regions must be in by then. The content
// types and relationships depend on the same state and are complete only after the last region and
// note.
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Starts with a space because it is appended straight to a root element's name.
constexpr std::string_view kWordNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
constexpr std::string_view kContentType = "application/vnd.openxmlformats-officedocument.";

// Who the comments are by: the converter, which found the commands.
constexpr std::string_view kNoteAuthor = "pfsconv";

// Rounds to the nearest twip instead of cutting off: 8.27 inches is 11908.8 twips and gives 11909.
std::string Twips(double inches) {
  return std::to_string(static_cast<long long>(std::lround(inches * kTwipsPerInch)));
}

// Writes the value as it stands, so text that may hold a quote, '&' or '<' has to go through
// EscapeXmlAttribute first, as the date, the language and the typeface's family do.
void Attribute(std::string& out, std::string_view key, std::string_view value) {
  out += ' ';
  out += key;
  out += "=\"";
  out += value;
  out += '"';
}

// A run's properties for a set of attributes; raised wins over lowered.
std::string RunProperties(unsigned attrs) {
  if (attrs & kSuper) attrs &= ~kSub;
  std::string xml;
  // The schema fixes the order of these elements (bold, italic, underline, vertical alignment), so
  // a new property has to go in at its own place. With no attribute set the whole w:rPr is left
  // out.
  if (attrs & kBold) xml += "<w:b/><w:bCs/>";
  if (attrs & kItalic) xml += "<w:i/><w:iCs/>";
  if (attrs & kUnderline) xml += "<w:u w:val=\"single\"/>";
  if (attrs & kSuper) xml += "<w:vertAlign w:val=\"superscript\"/>";
  if (attrs & kSub) xml += "<w:vertAlign w:val=\"subscript\"/>";
  return xml.empty() ? xml : "<w:rPr>" + xml + "</w:rPr>";
}

void Relationship(std::string& out, std::string_view id, std::string_view type,
                  std::string_view target) {
  out += "<Relationship";
  Attribute(out, "Id", id);
  Attribute(out, "Type", type);
  Attribute(out, "Target", target);
  out += "/>";
}

}  // namespace

DocxDocument::DocxDocument(const Typeface& face, Output body, Output comments)
    : face_(face), bodyOutput_(std::move(body)), commentsOutput_(std::move(comments)) {}

// Has to come before the first paragraph: notes take their date from info_, End takes the page
// from page_ and writes nothing unless begun_ is set.
void DocxDocument::Begin(const DocumentInfo& info, const PageLayout& page) {
  info_ = info;
  page_ = page;
  begun_ = true;
  body_.Declaration();
  body_.Start("w:document" + std::string(kWordNamespaces));
  body_.Raw("<w:body>");
}

// A region replaces what it had; a note there, where a comment has no
// place, stays in its brackets as the text output has it.
void DocxDocument::Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) {
  XmlWriter out;
  const bool footer = kind == RegionKind::kFooter;
  // A blank row between the body and the header or footer, as printed:
  // space after the header's last line and before the footer's first.
  constexpr auto kRow = static_cast<std::int32_t>(1440 / kRowsPerInch);
  // Only one line gets the extra space: of three header lines the third, of three footer lines the
  // first. A region of a single line has it on that line.
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const RegionParagraph& p = paragraphs[i];
    const bool edge = footer ? i == 0 : i + 1 == paragraphs.size();
    Play(out, p.format, false, p.runs, footer ? "Footer" : "Header",
         {footer && edge ? kRow : 0, !footer && edge ? kRow : 0});
  }
  (footer ? footer_ : header_) = RegionPart(footer ? "w:ftr" : "w:hdr", out.str());
  known_ = {};
}

// Wraps the paragraphs as a complete XML document of its own, since the header and the footer are
// separate parts of the package and each must declare the namespaces it uses.
std::string DocxDocument::RegionPart(std::string_view root, const std::string& xml) const {
  XmlWriter out;
  out.Declaration();
  out.Start(std::string(root) + std::string(kWordNamespaces));
  // A region without paragraphs still needs one.
  out.Raw(xml.empty() ? "<w:p/>" : xml);
  out.Close(std::string(root).c_str());
  // str() gives the writer's own buffer, and the writer ends here, so the text is moved out and
  // not copied.
  return std::move(out.str());
}

// Offers the buffer to the output after each paragraph, so that a long body can leave as it grows
// instead of waiting for End.
void DocxDocument::Paragraph(const ParagraphFormat& format, bool breakBefore,
                             std::span<const Run> runs) {
  anyBody_ = true;
  Play(body_, format, breakBefore, runs, {}, {});
  PassOn(body_, bodyOutput_, false);
}

// Builds the w:pPr of a paragraph, or returns the one saved for the same format. The reference
// points into known_ and holds only until another call rewrites that slot, so the caller has to
// use it at once.
const std::string& DocxDocument::PropertiesOf(const ParagraphFormat& f, bool breakBefore,
                                              std::string_view style, Spacing spacing) {
  // The format's id and the page break share one key: id 3 gives 6 without a break and 7 with one.
  // Formats whose keys leave the same remainder take turns in a slot, and the full key is compared
  // so that neither gets the other's text.
  const std::uint32_t key = f.id * 2 + (breakBefore ? 1 : 0);
  KnownProperties& known = known_[key % kKnown];
  if (key != 0 && known.key == key && style.empty()) return known.xml;
  // A styled paragraph has a style and spacing that the key does not cover. Its slot is marked 0,
  // which never counts as a hit, so a body paragraph cannot pick that text up.
  known.key = style.empty() ? key : 0;
  std::string& xml = known.xml;
  xml = "<w:pPr>";
  if (!style.empty()) {
    xml += "<w:pStyle w:val=\"";
    xml += style;
    xml += "\"/>";
  }
  if (breakBefore) xml += "<w:pageBreakBefore/>";
  // Tab stops count from the text area's left edge, as here; one left of
  // the paragraph's indent has no place to stop.
  bool anyTab = false;
  // The w:tabs element opens with the first stop that is kept, so none is written empty. With a
  // left margin of 1440, a stop at 720 is dropped, while one at 1440 or 2160 stays.
  for (const TabStop& stop : *f.tabs) {
    if (stop.position < f.marginLeft) continue;
    xml += anyTab ? "<w:tab" : "<w:tabs><w:tab";
    anyTab = true;
    Attribute(xml, "w:val", stop.decimal ? "decimal" : "left");
    Attribute(xml, "w:pos", std::to_string(stop.position));
    xml += "/>";
  }
  if (anyTab) xml += "</w:tabs>";
  xml += "<w:spacing";
  Attribute(xml, "w:before", std::to_string(spacing.before));
  Attribute(xml, "w:after", std::to_string(spacing.after));
  // The pitch in twentieths of a point.
  Attribute(xml, "w:line", std::to_string(std::lround(f.linePitch() * 20)));
  // The exact rule holds each line to the pitch whatever the height of its characters; a pitch of
  // 12 points was written as 240.
  xml += " w:lineRule=\"exact\"/><w:ind";
  Attribute(xml, "w:left", std::to_string(f.marginLeft));
  // A right margin below zero is written as 0.
  Attribute(xml, "w:right", std::to_string(f.marginRight > 0 ? f.marginRight : 0));
  if (f.indent >= 0) {
    Attribute(xml, "w:firstLine", std::to_string(f.indent));
  } else {
    // A first line that starts left of the others is given as a positive distance: an indent of
    // -360 becomes a hanging indent of 360. Widening to 64 bits first lets even the lowest 32-bit
    // value be negated.
    Attribute(xml, "w:hanging", std::to_string(-static_cast<std::int64_t>(f.indent)));
  }
  xml += "/><w:jc";
  // "both" is WordprocessingML's word for justified text.
  Attribute(xml, "w:val",
            f.align == Align::kRight     ? "right"
            : f.align == Align::kCenter  ? "center"
            : f.align == Align::kJustify ? "both"
                                         : "left");
  xml += "/></w:pPr>";
  return xml;
}

// Writes one paragraph for the body and the regions alike. The body passes an empty style and no
// spacing, which is what lets PropertiesOf reuse its text.
void DocxDocument::Play(XmlWriter& out, const ParagraphFormat& format, bool breakBefore,
                        std::span<const Run> runs, std::string_view style, Spacing spacing) {
  out.Raw("<w:p>");
  out.Raw(PropertiesOf(format, breakBefore, style, spacing));
  // The body is known by the address of its writer, so a region has to be played into a writer
  // other than body_ for its notes to stay in brackets.
  const bool region = &out != &body_;
  for (const Run& run : runs) {
    if (run.note && !region) {
      Note(out, run.text);
      continue;
    }
    // The opening of a run is built once for each set of attributes and kept. It starts with
    // "<w:r>" even when there are no properties, so an empty string can only mean that it is not
    // built yet. TextRun writes the closing tag.
    std::string& properties = runProperties_[run.attrs % kAttributeSets];
    if (properties.empty()) properties = "<w:r>" + RunProperties(run.attrs);
    if (run.note) {
      TextRun(out, properties, "[" + std::string(run.text) + "]");
    } else {
      TextRun(out, properties, run.text);
    }
  }
  out.Raw("</w:p>");
}

// A run of text: a w:t for each piece between tabs, a w:tab for each tab.
void DocxDocument::TextRun(XmlWriter& out, const std::string& runProperties,
                           std::string_view text) {
  out.Raw(runProperties);
  for (;;) {
    // "a\tb" gives a text, a tab and a text. With "a\t" the piece after the tab is empty and is
    // skipped, and the loop ends there because no further tab is found.
    const std::size_t tab = text.find('\t');
    const std::string_view piece = text.substr(0, tab);
    if (!piece.empty()) {
      // Without xml:space="preserve" Word drops spaces at either end of a piece, and words would
      // run together where two runs meet.
      out.Raw("<w:t xml:space=\"preserve\">");
      out.Text(piece);
      out.Raw("</w:t>");
    }
    if (tab == std::string_view::npos) break;
    out.Raw("<w:tab/>");
    text.remove_prefix(tab + 1);
  }
  out.Raw("</w:r>");
}

// A note becomes a comment anchored where it stands.
void DocxDocument::Note(XmlWriter& out, std::string_view text) {
  // Ids count from 0. The first note also opens the comments part, so a document without notes has
  // none.
  const std::string id = std::to_string(comments_);
  if (comments_++ == 0) {
    commentsXml_.Declaration();
    commentsXml_.Start("w:comments" + std::string(kWordNamespaces));
    commentsXml_.Raw("");
  }
  std::string tag = "<w:comment";
  Attribute(tag, "w:id", id);
  Attribute(tag, "w:author", kNoteAuthor);
  if (!info_.date.empty()) Attribute(tag, "w:date", EscapeXmlAttribute(info_.date));
  tag += "><w:p><w:pPr><w:pStyle w:val=\"CommentText\"/></w:pPr><w:r>";
  commentsXml_.Raw(tag);
  if (!text.empty()) {
    commentsXml_.Raw("<w:t xml:space=\"preserve\">");
    commentsXml_.Text(text);
    commentsXml_.Raw("</w:t>");
  }
  commentsXml_.Raw("</w:r></w:p></w:comment>");
  PassOn(commentsXml_, commentsOutput_, false);
  // The range starts and ends at the same spot, so the comment marks a point and covers no text.
  // The id ties all three elements to the entry in the comments part.
  out.Raw("<w:commentRangeStart w:id=\"" + id + "\"/><w:commentRangeEnd w:id=\"" + id +
          "\"/><w:r><w:commentReference w:id=\"" + id + "\"/></w:r>");
}

// The section's properties stand last in the body, which is why a header or footer may arrive
// after paragraphs have already been passed on.
void DocxDocument::End() {
  if (!begun_) return;
  // Word wants a paragraph in every body.
  if (!anyBody_) body_.Raw("<w:p/>");
  body_.Raw("<w:sectPr>");
  // The ids here must be the ones that documentRelationships gives, and both test the same
  // strings, so that no reference is left without its target.
  if (!header_.empty()) body_.Raw("<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>");
  if (!footer_.empty()) body_.Raw("<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>");
  std::string page = "<w:pgSz";
  Attribute(page, "w:w", Twips(page_.width));
  Attribute(page, "w:h", Twips(page_.height));
  if (page_.landscape()) Attribute(page, "w:orient", "landscape");
  // The header and footer stand at the margins, the body after them.
  page += "/><w:pgMar";
  Attribute(page, "w:top", Twips(page_.marginTop));
  Attribute(page, "w:right", Twips(page_.marginRight));
  Attribute(page, "w:bottom", Twips(page_.marginBottom));
  Attribute(page, "w:left", Twips(page_.marginLeft));
  Attribute(page, "w:header", Twips(page_.marginTop));
  Attribute(page, "w:footer", Twips(page_.marginBottom));
  Attribute(page, "w:gutter", "0");
  page += "/>";
  body_.Raw(page);
  body_.Raw("</w:sectPr></w:body></w:document>");
  PassOn(body_, bodyOutput_, true);
  // Swapping with an empty string gives the buffer's memory back, which clearing it need not do.
  std::string().swap(body_.str());
  if (comments_ > 0) {
    commentsXml_.Raw("</w:comments>");
    PassOn(commentsXml_, commentsOutput_, true);
    std::string().swap(commentsXml_.str());
  }
}

std::string DocxDocument::contentTypes() const {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // `office` puts the common prefix before the type. The core properties part has a type from the
  // package standard instead, so it passes its full name and false.
  const auto part = [&xml](std::string_view name, std::string_view type, bool office = true) {
    xml += "<Override PartName=\"";
    xml += name;
    xml += "\" ContentType=\"";
    if (office) xml += kContentType;
    xml += type;
    xml += "\"/>";
  };
  part("/word/document.xml", "wordprocessingml.document.main+xml");
  part("/word/styles.xml", "wordprocessingml.styles+xml");
  part("/word/settings.xml", "wordprocessingml.settings+xml");
  part("/word/fontTable.xml", "wordprocessingml.fontTable+xml");
  if (!header_.empty()) part("/word/header1.xml", "wordprocessingml.header+xml");
  if (!footer_.empty()) part("/word/footer1.xml", "wordprocessingml.footer+xml");
  if (comments_ > 0) part("/word/comments.xml", "wordprocessingml.comments+xml");
  part("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", false);
  part("/docProps/app.xml", "extended-properties+xml");
  xml += "</Types>";
  return xml;
}

// Needs no state: these three parts are in every package. The targets count from the package's
// root.
std::string DocxDocument::packageRelationships() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  Relationship(xml, "rId1", std::string(kRelationships) + "/officeDocument", "word/document.xml");
  Relationship(xml, "rId2",
               "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
               "core-properties",
               "docProps/core.xml");
  Relationship(xml, "rId3", std::string(kRelationships) + "/extended-properties",
               "docProps/app.xml");
  xml += "</Relationships>";
  return xml;
}

// The targets count from the folder of document.xml, so they carry no "word/". An optional part is
// listed under the same condition as in contentTypes; the two must change together.
std::string DocxDocument::documentRelationships() const {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string type = std::string(kRelationships) + "/";
  Relationship(xml, "rIdStyles", type + "styles", "styles.xml");
  Relationship(xml, "rIdSettings", type + "settings", "settings.xml");
  Relationship(xml, "rIdFonts", type + "fontTable", "fontTable.xml");
  if (!header_.empty()) Relationship(xml, "rIdHeader", type + "header", "header1.xml");
  if (!footer_.empty()) Relationship(xml, "rIdFooter", type + "footer", "footer1.xml");
  if (comments_ > 0) Relationship(xml, "rIdComments", type + "comments", "comments.xml");
  xml += "</Relationships>";
  return xml;
}

// The typeface and the single line in the defaults; the named styles that
// the header, the footer and the comments use.
std::string DocxDocument::styles() const {
  XmlWriter out;
  out.Declaration();
  out.Start("w:styles" + std::string(kWordNamespaces));
  const std::string family = EscapeXmlAttribute(face_.family);
  std::string defaults = "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts";
  // All four script classes get the same family, so that Word does not choose another font for
  // some of the characters.
  for (const char* key : {"w:ascii", "w:eastAsia", "w:hAnsi", "w:cs"}) {
    Attribute(defaults, key, family);
  }
  // WordprocessingML counts font sizes in half points: 10.5 points would give 21. A remainder
  // smaller than a half point is cut off.
  const std::string halfPoints = std::to_string(static_cast<int>(kFontSizePoints * 2));
  defaults += "/><w:sz w:val=\"" + halfPoints + "\"/><w:szCs w:val=\"" + halfPoints + "\"/>";
  defaults += "<w:lang";
  Attribute(defaults, "w:val", EscapeXmlAttribute(info_.language));
  // Widow control is on in Word unless turned off, and would move lines to the next page to keep
  // them together.
  defaults +=
      "/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:widowControl w:val=\"0\"/>"
      "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
      "</w:pPr></w:pPrDefault></w:docDefaults>";
  out.Raw(defaults);
  // The ids Header, Footer and CommentText are the ones that Region and Note write into their
  // paragraphs; renaming one here alone would leave those paragraphs without their style.
  out.Raw(
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
      "w:val=\"Normal\"/><w:qFormat/></w:style>"
      "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
      "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
      "<w:unhideWhenUsed/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Header\"><w:name w:val=\"header\"/>"
      "<w:basedOn w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Footer\"><w:name w:val=\"footer\"/>"
      "<w:basedOn w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"CommentText\"><w:name "
      "w:val=\"annotation text\"/><w:basedOn w:val=\"Normal\"/></w:style>");
  out.Close("w:styles");
  return std::move(out.str());
}

// Past a paragraph's own stops, tabs fall every 720 twips, half an inch.
std::string DocxDocument::settings() const {
  XmlWriter out;
  out.Declaration();
  out.Start("w:settings" + std::string(kWordNamespaces));
  out.Raw("<w:defaultTabStop w:val=\"720\"/>");
  out.Close("w:settings");
  return std::move(out.str());
}

std::string DocxDocument::fontTable() const {
  XmlWriter out;
  out.Declaration();
  out.Start("w:fonts" + std::string(kWordNamespaces));
  std::string font = "<w:font";
  Attribute(font, "w:name", EscapeXmlAttribute(face_.family));
  font += ">";
  const std::string_view fallbacks = face_.fallbacks;
  if (!fallbacks.empty()) {
    font += "<w:altName";
    // Only the first fallback is named: "A;B" gives "A". Without a ';' find returns npos and the
    // whole string is taken.
    Attribute(font, "w:val", EscapeXmlAttribute(fallbacks.substr(0, fallbacks.find(';'))));
    font += "/>";
  }
  font += "<w:family";
  Attribute(font, "w:val", face_.generic);
  font += "/><w:pitch";
  Attribute(font, "w:val", face_.pitch);
  font += "/></w:font>";
  out.Raw(font);
  out.Close("w:fonts");
  return std::move(out.str());
}

std::string DocxDocument::coreProperties() const {
  XmlWriter out;
  out.Declaration();
  out.Start(
      "cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  out.Raw("");
  // The pairs hold pointers into info_, so no text is copied; an empty value gets no element at
  // all.
  for (const auto& [element, value] :
       {std::pair{"dc:title", &info_.title}, std::pair{"dc:description", &info_.description},
        std::pair{"dc:language", &info_.language}}) {
    if (value->empty()) continue;
    out.Start(element);
    out.Text(*value);
    out.Close(element);
  }
  if (!info_.date.empty()) {
    // Both elements carry the one date that is known; without it neither is written.
    for (const char* element : {"dcterms:created", "dcterms:modified"}) {
      out.Raw("<");
      out.Raw(element);
      out.Raw(" xsi:type=\"dcterms:W3CDTF\">");
      out.Text(info_.date);
      out.Raw("</");
      out.Raw(element);
      out.Raw(">");
    }
  }
  out.Close("cp:coreProperties");
  return std::move(out.str());
}

// Names the generator given to Begin as the application, so it too has to be called after Begin.
std::string DocxDocument::appProperties() const {
  XmlWriter out;
  out.Declaration();
  out.Start(
      "Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"");
  out.Raw("<Application>");
  out.Text(info_.generator);
  out.Raw("</Application>");
  out.Close("Properties");
  return std::move(out.str());
}

}  // namespace pfsconv
