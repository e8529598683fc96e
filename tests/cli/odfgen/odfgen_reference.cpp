// libodfgen's output adapted as pfsconv had it, and the sinks over it.
#include "odfgen/odfgen_reference.h"

#include <cstring>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/write_all.h"

namespace pfsconv {
namespace {

// A start tag with the attributes in their names' order; those whose name
// starts with "librevenge:" are the generators' own and left out.
void Open(XmlWriter& out, const char* name, const librevenge::RVNGPropertyList& attributes) {
  std::string tag = name;
  librevenge::RVNGPropertyList::Iter i(attributes);
  for (i.rewind(); i.next();) {
    if (std::strncmp(i.key(), "librevenge:", 11) == 0 || i.child() != nullptr) continue;
    tag += ' ';
    tag += i.key();
    tag += "=\"";
    tag += EscapeXmlAttribute(i()->getStr().cstr());
    tag += '"';
  }
  out.Start(tag);
}

}  // namespace

namespace {

// Bytes of XML gathered before they are handed on.
constexpr std::size_t kPiece = 64 * 1024;

// The paragraph style names used between `open` and `close`.
std::vector<std::string> StylesWithin(std::string_view xml, std::string_view open,
                                      std::string_view close) {
  std::vector<std::string> names;
  for (std::size_t from = xml.find(open); from != std::string::npos; from = xml.find(open, from)) {
    std::size_t to = xml.find(close, from);
    if (to == std::string::npos) break;
    static constexpr std::string_view kParagraph = "<text:p text:style-name=\"";
    for (std::size_t at = xml.find(kParagraph, from); at != std::string::npos && at < to;
         at = xml.find(kParagraph, at + 1)) {
      std::size_t start = at + kParagraph.size();
      names.emplace_back(xml.substr(start, xml.find('"', start) - start));
    }
    from = to;
  }
  return names;
}

// The held automatic styles (and master pages) with the parents named: the
// header's first, then the footer's; when a body follows, every other
// paragraph style defined here is one of its paragraphs'. One pass, so that
// the work grows with the styles' size and not with it times their number;
// only a style's first definition moves.
std::string WithNamedParagraphStyles(std::string_view xml, bool bodyFollows) {
  std::unordered_map<std::string, std::string_view> parentOf;
  const std::pair<std::vector<std::string>, std::string_view> regions[] = {
      {StylesWithin(xml, "<style:header>", "</style:header>"), "Header"},
      {StylesWithin(xml, "<style:footer>", "</style:footer>"), "Footer"}};
  for (const auto& [names, parent] : regions) {
    for (const std::string& name : names) parentOf.emplace(name, parent);
  }
  static constexpr std::string_view kName = "style:name=\"";
  static constexpr std::string_view kStandard = "\" style:parent-style-name=\"Standard\"";
  std::string out;
  out.reserve(xml.size() + 16 * parentOf.size());
  std::size_t copied = 0;
  for (std::size_t at = xml.find(kName); at != std::string::npos; at = xml.find(kName, at + 1)) {
    const std::size_t start = at + kName.size();
    const std::size_t end = xml.find('"', start);
    if (end == std::string::npos) break;
    if (xml.compare(end, kStandard.size(), kStandard) != 0) continue;
    std::string_view parent = "Text_Body";
    auto found = parentOf.find(std::string(xml.substr(start, end - start)));
    if (found != parentOf.end()) {
      parent = found->second;
      found->second = {};  // moved: a later definition stays
    }
    if (parent.empty() || (found == parentOf.end() && !bodyFollows)) continue;
    out.append(xml, copied, end - copied);
    out += "\" style:parent-style-name=\"";
    out += parent;
    out += '"';
    copied = end + kStandard.size();
  }
  out.append(xml, copied, std::string::npos);
  return out;
}

}  // namespace

void OdfXmlStream::startElement(const char* name, const librevenge::RVNGPropertyList& attributes) {
  const std::string_view element(name);
  if (element == "office:automatic-styles") {
    Pass(true);
    holding_ = true;
  } else if (element == "office:body" && holding_) {
    ReleaseStyles(true);
  }
  Open(writer_, name, attributes);
  if (element == "office:font-face-decls") {
    librevenge::RVNGPropertyList font;
    font.insert("style:name", std::string(face_.family).c_str());
    font.insert("svg:font-family",
                (std::string(face_.family) + ";" + std::string(face_.fallbacks)).c_str());
    font.insert("style:font-family-generic", std::string(face_.generic).c_str());
    font.insert("style:font-pitch", std::string(face_.pitch).c_str());
    Open(writer_, "style:font-face", font);
    writer_.Close("style:font-face");
    return;
  }
  if (element != "style:style") return;
  const librevenge::RVNGProperty* styleName = attributes["style:name"];
  const librevenge::RVNGProperty* family = attributes["style:family"];
  if (styleName != nullptr && family != nullptr && styleName->getStr() == "Standard" &&
      family->getStr() == "paragraph") {
    librevenge::RVNGPropertyList text;
    text.insert("style:font-name", std::string(face_.family).c_str());
    text.insert("fo:font-size", kFontSizePoints, librevenge::RVNG_POINT);
    Open(writer_, "style:text-properties", text);
    writer_.Close("style:text-properties");
  }
}

void OdfXmlStream::endElement(const char* name) {
  writer_.Close(name);
  Pass();
}

void OdfXmlStream::characters(const librevenge::RVNGString& text) {
  writer_.Text(text.cstr());
  Pass();
}

void OdfXmlStream::endDocument() {
  if (holding_) ReleaseStyles(false);
  Pass(true);
  // Let go of the buffer now, while the generator still holds its tree: a
  // large block freed after that tree would first make the allocator merge
  // all of the tree's small freed blocks.
  std::string().swap(writer_.str());
}

// Hands the XML gathered so far on, once there is a piece of it (or all).
void OdfXmlStream::Pass(bool all) {
  std::string& xml = writer_.str();
  if (holding_ || xml.empty() || (!all && xml.size() < kPiece)) return;
  output_(xml);
  xml.clear();
}

void OdfXmlStream::ReleaseStyles(bool bodyFollows) {
  holding_ = false;
  std::string& xml = writer_.str();
  xml = WithNamedParagraphStyles(xml, bodyFollows);
  Pass(true);
}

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
      stop.insert("style:position", position->getDouble() - indent->getDouble());
    }
    moved.append(stop);
  }
  librevenge::RVNGPropertyList adjusted(props);
  adjusted.insert("style:tab-stops", moved);
  target().openParagraph(adjusted);
}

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
      after_word_ = false;
      continue;
    }
    if (i > start) target().insertText(std::string(run.substr(start, i - start)).c_str());
    target().insertSpace();
    start = i + 1;
    after_word_ = false;
  }
  if (start == 0 && !run.empty()) {
    target().insertText(text);  // as it came: the common case, no copy
  } else if (start > 0 && start < run.size()) {
    target().insertText(std::string(run.substr(start)).c_str());
  }
}

void OdfRelay::insertSpace() {
  after_word_ = false;
  target().insertSpace();
}

void OdfRelay::insertTab() {
  after_word_ = false;
  target().insertTab();
}

void OdfRelay::insertLineBreak() {
  after_word_ = false;
  target().insertLineBreak();
}

namespace {

// Collects content.xml, styles.xml, meta.xml, settings.xml and the manifest
// from an OdtGenerator, each deflated as it comes, and writes the .odt package.
class OdtPackage {
 public:
  explicit OdtPackage(const Typeface& face);
  // Registers the stream handlers; the package must outlive the generator.
  void Attach(OdtGenerator& generator);
  // After endDocument: writes the package to out, "mimetype" first and stored.
  bool Write(std::ostream& out, std::string& error);

 private:
  ZipMember mimetype_, manifestZip_, contentZip_, stylesZip_, metaZip_, settingsZip_;
  OdfXmlStream content_, styles_, meta_, settings_, manifest_;
};

OdtPackage::OdtPackage(const Typeface& face)
    : mimetype_("mimetype", "application/vnd.oasis.opendocument.text", true),
      manifestZip_("META-INF/manifest.xml"),
      contentZip_("content.xml"),
      stylesZip_("styles.xml"),
      metaZip_("meta.xml"),
      settingsZip_("settings.xml"),
      content_(face, [this](std::string_view xml) { contentZip_.Append(xml); }),
      styles_(face, [this](std::string_view xml) { stylesZip_.Append(xml); }),
      meta_(face, [this](std::string_view xml) { metaZip_.Append(xml); }),
      settings_(face, [this](std::string_view xml) { settingsZip_.Append(xml); }),
      manifest_(face, [this](std::string_view xml) { manifestZip_.Append(xml); }) {}

void OdtPackage::Attach(OdtGenerator& generator) {
  generator.addDocumentHandler(&content_, ODF_CONTENT_XML);
  generator.addDocumentHandler(&styles_, ODF_STYLES_XML);
  generator.addDocumentHandler(&meta_, ODF_META_XML);
  generator.addDocumentHandler(&settings_, ODF_SETTINGS_XML);
  generator.addDocumentHandler(&manifest_, ODF_MANIFEST_XML);
}

bool OdtPackage::Write(std::ostream& out, std::string& error) {
  return WriteZip({&mimetype_, &manifestZip_, &contentZip_, &stylesZip_, &metaZip_, &settingsZip_},
                  out, error);
}

class OdtSink : public RvngSink {
 public:
  explicit OdtSink(const Typeface& face) : face_(face) { package_.Attach(generator_); }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override { return package_.Write(out, error); }

 private:
  const Typeface& face_;
  OdtPackage package_{face_};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

class FodtSink : public RvngSink {
 public:
  explicit FodtSink(const Typeface& face) : face_(face) {
    generator_.addDocumentHandler(&stream_, ODF_FLAT_XML);
  }
  // The XML goes to `out` as the generator writes it, at endDocument;
  // without begin() it is kept for finish().
  void begin(std::ostream& out) override { out_ = &out; }
  librevenge::RVNGTextInterface& document() override { return relay_; }
  bool finish(std::ostream& out, std::string& error) override {
    return WriteAll(out, kept_, error);
  }

 private:
  void Take(std::string_view xml) {
    if (out_ == nullptr) {
      kept_ += xml;
    } else {
      out_->write(xml.data(), static_cast<std::streamsize>(xml.size()));
    }
  }

  const Typeface& face_;
  std::ostream* out_ = nullptr;
  std::string kept_;
  OdfXmlStream stream_{face_, [this](std::string_view xml) { Take(xml); }};
  OdtGenerator generator_;
  OdfRelay relay_{generator_};
};

}  // namespace

std::unique_ptr<RvngSink> MakeOdfgenOdtSink(const Typeface& face) {
  return std::make_unique<OdtSink>(face);
}

std::unique_ptr<RvngSink> MakeOdfgenFodtSink(const Typeface& face) {
  return std::make_unique<FodtSink>(face);
}

namespace {

// Each page with a header or a footer names a page layout of its own that
// keeps a blank row between them and the body: PL2 and the regions it has.
std::string WithRegionGaps(std::string xml) {
  constexpr std::string_view kPlain = "style:page-layout-name=\"PL2\"";
  bool used[4] = {};
  for (std::size_t at = xml.find("<style:master-page "); at != std::string::npos;
       at = xml.find("<style:master-page ", at + 1)) {
    const std::size_t tagEnd = xml.find('>', at);
    const std::size_t name = xml.find(kPlain, at);
    if (tagEnd == std::string::npos || name == std::string::npos || name > tagEnd) continue;
    const std::size_t end =
        xml[tagEnd - 1] == '/' ? tagEnd : xml.find("</style:master-page>", tagEnd);
    const std::string_view inside = std::string_view(xml).substr(tagEnd, end - tagEnd);
    const auto has = [inside](std::string_view region) {
      for (const char* after : {">", "/>"}) {
        if (inside.find(std::string(region) + after) != std::string_view::npos) return true;
      }
      return false;
    };
    const std::size_t regions = (has("<style:header") ? 1 : 0) | (has("<style:footer") ? 2 : 0);
    used[regions] = true;
    xml.replace(name, kPlain.size(),
                "style:page-layout-name=\"PL" + std::to_string(regions + 2) + '"');
  }
  constexpr std::string_view kStart = "<style:page-layout style:name=\"PL2\">";
  constexpr std::string_view kEnd = "</style:page-layout>";
  const std::size_t start = xml.find(kStart);
  const std::size_t end = start == std::string::npos ? start : xml.find(kEnd, start);
  if (end == std::string::npos || !(used[1] || used[2] || used[3])) return xml;
  const std::string inside(xml, start + kStart.size(), end - start - kStart.size());
  std::string layouts;
  for (std::size_t regions = 0; regions < 4; ++regions) {
    if (!used[regions]) continue;
    layouts += "<style:page-layout style:name=\"PL" + std::to_string(regions + 2) + "\">" + inside;
    if (regions & 1) {
      layouts +=
          "<style:header-style><style:header-footer-properties fo:margin-bottom=\"12.0000pt\" "
          "fo:min-height=\"0in\"/></style:header-style>";
    }
    if (regions & 2) {
      layouts +=
          "<style:footer-style><style:header-footer-properties fo:margin-top=\"12.0000pt\" "
          "fo:min-height=\"0in\"/></style:footer-style>";
    }
    layouts += kEnd;
  }
  xml.replace(start, end + kEnd.size() - start, layouts);
  return xml;
}

}  // namespace

std::string WithoutOdfgen(std::string xml) {
  static const std::regex kOdfgen(" \\(libodfgen/[0-9.]+\\)</meta:generator>");
  static const std::regex kVersion("office:version=\"1\\.1\"");
  static const std::regex kManifest(
      "(xmlns:manifest=\"[^\"]*\")(><manifest:file-entry manifest:full-path=\"/\")");
  static const std::regex kWindowColour(
      " style:use-window-font-color=\"true\"( style:writing-mode=\"page\"/>)");
  xml = std::regex_replace(xml, kOdfgen, "</meta:generator>");
  xml = std::regex_replace(xml, kVersion, "office:version=\"1.2\"");
  xml =
      std::regex_replace(xml, kManifest, "$1 manifest:version=\"1.2\"$2 manifest:version=\"1.2\"");
  return WithRegionGaps(std::regex_replace(
      xml, kWindowColour, "$1<style:text-properties style:use-window-font-color=\"true\"/>"));
}

}  // namespace pfsconv
