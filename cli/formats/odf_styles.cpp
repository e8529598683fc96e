// Naming, sharing and writing the automatic styles.
#include "formats/odf_styles.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/measure.h"

namespace pfsconv {
namespace {

// Plain XML gathered before it is deflated as one block: a document with a
// few styles never deflates any.
constexpr std::size_t kBlock = 64 * 1024;

// WriteParagraph leaves this attribute's value empty, and Find searches for exactly this text to
// learn where the parent's name goes. The two spellings must stay the same, or the search fails
// and the stored offset means nothing.
constexpr std::string_view kParentAttribute = "style:parent-style-name=\"";

}  // namespace

// Gives a shelf's styles back in order, one block inflated at a time.
class OdfStyleTable::ShelfReader {
 public:
  explicit ShelfReader(const Shelf& shelf) : shelf_(shelf) {}
  // Sizes must be asked for in the order the styles were shelved, since the reader moves forward
  // and cannot seek. The view returned points into the current block, so it holds only until a
  // later call loads the next one.
  std::string_view Next(std::size_t size) {
    // Find deflates a shelf only after adding a whole style, so a style never spans two blocks and
    // the plain text runs out exactly between styles. The first call also lands here, as
    // everything starts empty.
    if (at_ == plain_.size()) {
      at_ = 0;
      if (block_ < shelf_.blocks.size()) {
        const Shelf::Block& block = shelf_.blocks[block_++];
        inflated_.resize(block.size);
        uLongf length = block.size;
        if (uncompress(reinterpret_cast<Bytef*>(inflated_.data()), &length,
                       reinterpret_cast<const Bytef*>(block.deflated.data()),
                       block.deflated.size()) != Z_OK ||
            length != block.size) {
          throw std::bad_alloc();  // our own bytes: only memory can fail
        }
        plain_ = inflated_;
      } else {
        // The shelf's newest styles were never deflated; they come last, after the blocks.
        plain_ = shelf_.open;
      }
    }
    const std::string_view xml = plain_.substr(at_, size);
    at_ += size;
    return xml;
  }

 private:
  const Shelf& shelf_;
  std::size_t block_ = 0;
  std::string inflated_;
  std::string_view plain_;
  std::size_t at_ = 0;
};

// Two independent 64-bit hashes of a style's key: distinct keys share both
// with odds of 2^-128 a pair, far below any document's count of styles.
OdfStyleTable::Digest OdfStyleTable::DigestOf(std::string_view key) {
  std::uint64_t fnv = 0xcbf29ce484222325ull;
  for (const char c : key) {
    // FNV-1a. The cast keeps a byte of 0x80 or more from being sign-extended into the upper bits
    // where char is signed.
    fnv = (fnv ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  return {std::hash<std::string_view>{}(key), fnv};
}

const std::string& OdfStyleTable::Paragraph(const ParagraphFormat& f, bool breakBefore,
                                            OdfZone zone, std::string_view masterPage) {
  // What the style is made of, each number as it is.
  key_.assign(1, zone == OdfZone::kMaster ? 'M' : 'B');
  // The zone's letter comes first, so the same look in both zones gives two keys. The line feed
  // and F set the raw numbers apart from the master page's name, and N in their place marks a
  // note's paragraph.
  key_ += masterPage;
  key_ += "\nF";
  // Values go in one by one rather than as a whole struct, whose padding bytes could differ
  // between equal formats and split one style into several.
  const auto add = [this](const auto& value) {
    key_.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  const double lineHeight = f.lineHeight();
  add(breakBefore);
  add(lineHeight);
  add(f.marginLeft);
  add(f.marginRight);
  add(f.align);
  add(f.indent);
  // The tab stops vary in number, so they come last; a format with more of them simply has a
  // longer key.
  for (const TabStop& stop : *f.tabs) {
    add(stop.position);
    add(stop.decimal);
  }
  return Find(paragraphs_, knownParagraphs_, key_, zone, "S",
              [&](std::string& xml, const std::string& name) {
                WriteParagraph(xml, name, &f, breakBefore, masterPage);
              });
}

const std::string& OdfStyleTable::NoteParagraph(OdfZone zone) {
  key_.assign(1, zone == OdfZone::kMaster ? 'M' : 'B');
  key_ += "\nN";
  return Find(paragraphs_, knownParagraphs_, key_, zone, "S",
              [](std::string& xml, const std::string& name) {
                WriteParagraph(xml, name, nullptr, false, {});
              });
}

const std::string& OdfStyleTable::Span(unsigned attrs, OdfZone zone) {
  attrs %= kAttributeSets;
  // Done before the key is built, so that a run both raised and lowered shares the style of a
  // raised one, and the text-position attribute is written once at most.
  if (attrs & kSuper) attrs &= ~kSub;  // raised wins
  key_.assign(1, zone == OdfZone::kMaster ? 'M' : 'B');
  key_ += static_cast<char>(attrs);
  return Find(
      spans_, knownSpans_, key_, zone, "Span", [attrs](std::string& xml, const std::string& name) {
        xml +=
            "<style:style style:family=\"text\" style:name=\"" + name + "\"><style:text-properties";
        // The same look for every script.
        if (attrs & kItalic) xml += " fo:font-style=\"italic\"";
        if (attrs & kBold) xml += " fo:font-weight=\"bold\"";
        if (attrs & kItalic) {
          xml += " style:font-style-asian=\"italic\" style:font-style-complex=\"italic\"";
        }
        if (attrs & kBold) {
          xml += " style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"";
        }
        if (attrs & kSuper) xml += " style:text-position=\"super 58%\"";
        if (attrs & kSub) xml += " style:text-position=\"sub 58%\"";
        if (attrs & kUnderline) {
          xml += " style:text-underline-style=\"solid\" style:text-underline-type=\"single\"";
        }
        xml += "/></style:style>";
      });
}

const std::string& OdfStyleTable::Find(
    Family& family, Index& known, std::string_view key, OdfZone zone, std::string_view prefix,
    const std::function<void(std::string&, const std::string&)>& write) {
  // One step both looks up and inserts. The index stored is the family's present size, which is
  // the place emplace_back gives the new style just below.
  auto [at, added] = known.emplace(DigestOf(key), family.styles.size());
  if (!added) return family.styles[at->second].name;
  const std::string number = std::to_string(family.styles.size());
  Style& style = family.styles.emplace_back();
  style.name = std::string(prefix) + (zone == OdfZone::kMaster ? "_M" : "") + number;
  style.zone = zone;
  // Shelves go by zone and digit count: body style 42 goes to shelf 2, header style 7 to shelf 11
  // + 1 = 12. The 22 shelves leave room for numbers of up to ten digits in either zone.
  style.shelf = static_cast<std::uint8_t>((zone == OdfZone::kMaster ? 11 : 0) + number.size());
  std::string xml;
  write(xml, style.name);
  if (&family == &paragraphs_) {
    style.parentAt =
        static_cast<std::uint32_t>(xml.find(kParentAttribute) + kParentAttribute.size());
  }
  style.size = static_cast<std::uint32_t>(xml.size());
  Shelf& shelf = family.shelves[style.shelf];
  shelf.open += xml;
  // Checked after the whole style is added, so a block may pass 64 KiB by part of a style but
  // never cuts one in two.
  if (shelf.open.size() >= kBlock) {
    uLongf length = compressBound(shelf.open.size());
    std::string deflated(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &length,
                  reinterpret_cast<const Bytef*>(shelf.open.data()), shelf.open.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      throw std::bad_alloc();
    }
    // compress2 has set length to the bytes really used; the slack that compressBound asked for is
    // cut off and given back.
    deflated.resize(length);
    deflated.shrink_to_fit();
    // The plain size is stored beside the deflated bytes, because zlib's format doesn't carry it
    // and the reader needs it to size its buffer.
    shelf.blocks.push_back({std::move(deflated), shelf.open.size()});
    shelf.open.clear();
  }
  return style.name;
}

void OdfStyleTable::Write(XmlWriter& out, OdfZone zone,
                          const std::function<std::string_view(const std::string&)>& parent,
                          const std::function<void()>& written) const {
  for (const Family* family : {&spans_, &paragraphs_}) {
    std::vector<const Style*> sorted;
    for (const Style& style : family->styles) {
      if (style.zone == zone) sorted.push_back(&style);
    }
    // Names sort as text: S0, S1, S10, S11, S2. Within one digit count that is also the order of
    // creation, so shelf 1 yields 0 and 1, shelf 2 yields 10 and 11, and shelf 1 goes on with 2,
    // each reader only moving forward.
    std::sort(sorted.begin(), sorted.end(),
              [](const Style* a, const Style* b) { return a->name < b->name; });
    std::vector<ShelfReader> readers;
    readers.reserve(family->shelves.size());
    for (const Shelf& shelf : family->shelves) readers.emplace_back(shelf);
    for (const Style* style : sorted) {
      const std::string_view xml = readers[style->shelf].Next(style->size);
      if (family == &spans_) {
        out.Raw(xml);
      } else {
        // The stored XML is cut between the quotes of the empty parent attribute and the parent's
        // name is set in. It is settled this late because it depends on where the style ended up
        // being used.
        out.Raw(xml.substr(0, style->parentAt));
        out.Raw(EscapeXmlAttribute(parent(style->name)));
        out.Raw(xml.substr(style->parentAt));
      }
      if (written) written();
    }
  }
}

// With an empty parent, whose name Write puts in. Tab stops come measured
// from the text area's left edge; ODF measures them from the paragraph's
// left indent, and one left of it has no place to stop.
void OdfStyleTable::WriteParagraph(std::string& out, const std::string& name,
                                   const ParagraphFormat* f, bool breakBefore,
                                   std::string_view masterPage) {
  out += "<style:style style:family=\"paragraph\"";
  if (!masterPage.empty()) {
    out += " style:master-page-name=\"";
    out += masterPage;
    out += '"';
  }
  out += " style:name=\"" + name + "\" style:parent-style-name=\"\"><style:paragraph-properties";
  const auto attribute = [&out](std::string_view key, std::string_view value) {
    out += ' ';
    out += key;
    out += "=\"";
    out += value;
    out += '"';
  };
  if (f != nullptr) {
    if (breakBefore) attribute("fo:break-before", "page");
    attribute("fo:line-height", Points(f->linePitch()));
    const double indent = InchesOf(f->marginLeft);
    attribute("fo:margin-left", Inches(indent));
    if (f->marginRight > 0) attribute("fo:margin-right", Inches(InchesOf(f->marginRight)));
    attribute("fo:text-align", f->align == Align::kRight     ? "end"
                               : f->align == Align::kCenter  ? "center"
                               : f->align == Align::kJustify ? "justify"
                                                             : "left");
    attribute("fo:text-indent", Inches(InchesOf(f->indent)));
  }
  attribute("style:justify-single-word", "false");
  if (f == nullptr || f->tabs->empty()) {
    out += "/></style:style>";
    return;
  }
  out += "><style:tab-stops";
  bool any = false;
  for (const TabStop& stop : *f->tabs) {
    double position = InchesOf(stop.position);
    // With a left margin of 0.5 inches, a stop at 2 becomes 1.5000in, while one at 0.25 becomes
    // -0.25 and is left out.
    if (f->marginLeft != 0) position -= InchesOf(f->marginLeft);
    if (position < 0.0) continue;
    out += any ? "<style:tab-stop" : "><style:tab-stop";
    any = true;
    if (stop.decimal) attribute("style:char", ".");
    attribute("style:position", Inches(position));
    attribute("style:type", stop.decimal ? "char" : "left");
    out += "/>";
  }
  // The tab-stops tag stays open until a stop is kept. If every stop lay left of the indent, it
  // closes itself here as an empty element.
  out += any ? "</style:tab-stops>" : "/>";
  out += "</style:paragraph-properties></style:style>";
}

}  // namespace pfsconv
