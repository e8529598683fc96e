// The ODF relay's adjustments and the .odt zip package.
#include "formats/odt_package.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/zip_writer.h"

namespace pfsconv {

// Passes the element on, then adds the typeface as a child where one is due. The child is written
// before libodfgen's next call, so it comes first inside an element whose end tag arrives later
// through endElement.
void OdfXmlStream::startElement(const char* name, const librevenge::RVNGPropertyList& attributes) {
  writer_.Open(name, attributes);
  const std::string_view element(name);
  if (element == "office:font-face-decls") {
    librevenge::RVNGPropertyList font;
    font.insert("style:name", std::string(face_.family).c_str());
    font.insert("svg:font-family",
                (std::string(face_.family) + ";" + std::string(face_.fallbacks)).c_str());
    font.insert("style:font-family-generic", std::string(face_.generic).c_str());
    font.insert("style:font-pitch", std::string(face_.pitch).c_str());
    writer_.Open("style:font-face", font);
    writer_.Close("style:font-face");
    return;
  }
  const librevenge::RVNGProperty* styleName = attributes["style:name"];
  const librevenge::RVNGProperty* family = attributes["style:family"];
  // The family is compared as well as the name, since ODF style names are unique only within one
  // family.
  if (element == "style:style" && styleName != nullptr && family != nullptr &&
      styleName->getStr() == "Standard" && family->getStr() == "paragraph") {
    librevenge::RVNGPropertyList text;
    text.insert("style:font-name", std::string(face_.family).c_str());
    text.insert("fo:font-size", kFontSizePoints, librevenge::RVNG_POINT);
    writer_.Open("style:text-properties", text);
    writer_.Close("style:text-properties");
  }
}

// With no tab stops there is nothing to shift, and with an indent that is absent or zero both
// origins agree, so props goes on untouched. Otherwise a copy is changed, as the caller's list is
// const.
void OdfRelay::openParagraph(const librevenge::RVNGPropertyList& props) {
  after_word_ = false;
  const librevenge::RVNGPropertyListVector* stops = props.child("style:tab-stops");
  const librevenge::RVNGProperty* indent = props["fo:margin-left"];
  if (stops == nullptr || indent == nullptr || indent->getDouble() == 0) {
    target().openParagraph(props);
    return;
  }
  librevenge::RVNGPropertyListVector moved;
  for (unsigned long i = 0; i < stops->count(); ++i) {
    librevenge::RVNGPropertyList stop((*stops)[i]);
    if (const librevenge::RVNGProperty* position = stop["style:position"]) {
      // With an indent of 0.5 and a stop at 2.0, the stop is sent as 1.5; one at 0.25 becomes
      // -0.25. The bare numbers are subtracted and stored in insert's default unit, so both are
      // taken to be inches.
      stop.insert("style:position", position->getDouble() - indent->getDouble());
    }
    moved.append(stop);
  }
  librevenge::RVNGPropertyList adjusted(props);
  adjusted.insert("style:tab-stops", moved);
  target().openParagraph(adjusted);
}

// Sends the run in slices, cut at each space that must be explicit. "a  b" goes out as "a ",
// insertSpace, "b"; "a " goes out as "a", insertSpace. after_word_ carries over between calls, so
// " b" following "a" keeps its plain space.
void OdfRelay::insertText(const librevenge::RVNGString& text) {
  std::string_view run(text.cstr(), text.size());
  size_t start = 0;  // of the part not yet sent
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i] != ' ') {
      after_word_ = true;
      continue;
    }
    // A space after a character stays as it is, unless it may end the paragraph.
    if (after_word_ && i + 1 < run.size()) {
      // The plain space just kept makes the next one a repeat, which readers would collapse, so
      // that one has to be explicit.
      after_word_ = false;
      continue;
    }
    if (i > start) target().insertText(std::string(run.substr(start, i - start)).c_str());
    target().insertSpace();
    start = i + 1;
    after_word_ = false;
  }
  if (start < run.size()) target().insertText(std::string(run.substr(start)).c_str());
}

void OdfRelay::insertSpace() {
  after_word_ = false;
  target().insertSpace();
}

// A plain space right after a tab is sent as an explicit one, because the flag no longer says that
// a character came before.
void OdfRelay::insertTab() {
  after_word_ = false;
  target().insertTab();
}

void OdfRelay::insertLineBreak() {
  after_word_ = false;
  target().insertLineBreak();
}

void OdtPackage::Attach(OdtGenerator& generator) {
  generator.addDocumentHandler(&content_, ODF_CONTENT_XML);
  generator.addDocumentHandler(&styles_, ODF_STYLES_XML);
  generator.addDocumentHandler(&meta_, ODF_META_XML);
  generator.addDocumentHandler(&settings_, ODF_SETTINGS_XML);
  generator.addDocumentHandler(&manifest_, ODF_MANIFEST_XML);
}

namespace {

// The paragraph style names used between `open` and `close`.
std::vector<std::string> StylesWithin(const std::string& xml, std::string_view open,
                                      std::string_view close) {
  // Works on the text, not on parsed XML: a region is found only if its tag has no attributes, and
  // a paragraph only if its style name is the first attribute. Names come in document order,
  // repeats included.
  std::vector<std::string> names;
  for (std::size_t from = xml.find(open); from != std::string::npos; from = xml.find(open, from)) {
    std::size_t to = xml.find(close, from);
    // A region without its end tag is dropped, together with the rest of the search.
    if (to == std::string::npos) break;
    static constexpr std::string_view kParagraph = "<text:p text:style-name=\"";
    for (std::size_t at = xml.find(kParagraph, from); at != std::string::npos && at < to;
         at = xml.find(kParagraph, at + 1)) {
      std::size_t start = at + kParagraph.size();
      names.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    from = to;
  }
  return names;
}

}  // namespace

std::string WithNamedParagraphStyles(std::string xml) {
  // Header, then footer, then body: a name that two of them share keeps the first.
  std::unordered_map<std::string, std::string_view> parentOf;
  // The order of this array decides who wins: emplace leaves an existing entry alone, so a name
  // seen in the header is not changed by the footer or body. The views point at literals and
  // outlive the map.
  const std::pair<std::vector<std::string>, std::string_view> regions[] = {
      {StylesWithin(xml, "<style:header>", "</style:header>"), "Header"},
      {StylesWithin(xml, "<style:footer>", "</style:footer>"), "Footer"},
      {StylesWithin(xml, "<office:text>", "</office:text>"), "Text_Body"}};
  for (const auto& [names, parent] : regions) {
    for (const std::string& name : names) parentOf.emplace(name, parent);
  }
  // One pass over the document, so that the work grows with its size and not
  // with its size times its paragraphs; only a style's first definition moves.
  static constexpr std::string_view kName = "style:name=\"";
  // Begins with the quote that ends the name, so a definition matches only if the parent attribute
  // follows the name directly and is Standard.
  static constexpr std::string_view kStandard = "\" style:parent-style-name=\"Standard\"";
  std::string out;
  out.reserve(xml.size() + 16 * parentOf.size());
  std::size_t copied = 0;
  for (std::size_t at = xml.find(kName); at != std::string::npos; at = xml.find(kName, at + 1)) {
    const std::size_t start = at + kName.size();
    const std::size_t end = xml.find('"', start);
    if (end == std::string::npos) break;
    if (xml.compare(end, kStandard.size(), kStandard) != 0) continue;
    auto found = parentOf.find(xml.substr(start, end - start));
    if (found == parentOf.end()) continue;
    // Copies up to, but not including, the quote after the name, as the replacement brings its
    // own. For S1 in the header, the parent Standard becomes Header and every other byte stays.
    out.append(xml, copied, end - copied);
    out += "\" style:parent-style-name=\"";
    out += found->second;
    out += '"';
    copied = end + kStandard.size();
    // Once erased, the name is no longer found, so a later definition of it is copied as it
    // stands.
    parentOf.erase(found);
  }
  out.append(xml, copied, std::string::npos);
  return out;
}

bool OdtPackage::Write(std::string& bytes, std::string& error) const {
  static constexpr std::string_view kMimetype = "application/vnd.oasis.opendocument.text";
  // content.xml and styles.xml are rewritten separately, each from the regions found in its own
  // text. The rewritten strings are temporaries that last until WriteZip returns.
  return WriteZip({{"mimetype", kMimetype, true},
                   {"META-INF/manifest.xml", manifest_.xml()},
                   {"content.xml", WithNamedParagraphStyles(content_.xml())},
                   {"styles.xml", WithNamedParagraphStyles(styles_.xml())},
                   {"meta.xml", meta_.xml()},
                   {"settings.xml", settings_.xml()}},
                  bytes, error);
}

}  // namespace pfsconv
