// Naming, sharing and writing the automatic styles.
#include "formats/odf_styles.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pfsconv {
namespace {

// Tab stops come measured from the page's left margin; ODF measures them
// from the paragraph's left indent.
librevenge::RVNGPropertyList WithTabsFromIndent(const librevenge::RVNGPropertyList& props) {
  // Without tab stops, or with no left indent or a zero one, the two origins coincide and the list
  // goes back as it came.
  const librevenge::RVNGPropertyListVector* stops = props.child("style:tab-stops");
  const librevenge::RVNGProperty* indent = props["fo:margin-left"];
  if (stops == nullptr || indent == nullptr || indent->getDouble() == 0) return props;
  librevenge::RVNGPropertyListVector moved;
  for (unsigned long i = 0; i < stops->count(); ++i) {
    // The source list is const, so each stop is copied and only its position replaced. With an
    // indent of 1 inch, a stop at 3 becomes 2, and one at 0.5 becomes -0.5, which WriteParagraph
    // then leaves out. A stop without a position is passed along as it is.
    librevenge::RVNGPropertyList stop((*stops)[i]);
    if (const librevenge::RVNGProperty* position = stop["style:position"]) {
      stop.insert("style:position", position->getDouble() - indent->getDouble());
    }
    moved.append(stop);
  }
  librevenge::RVNGPropertyList adjusted(props);
  adjusted.insert("style:tab-stops", moved);
  return adjusted;
}

// The paragraph properties that a paragraph style carries; others are not
// written.
bool IsParagraphProperty(const char* key) {
  // fo:margin-bottom is absent because WriteParagraph handles it by itself, before asking here.
  // Tab stops are a child list and never get this far.
  static constexpr const char* kKept[] = {"fo:margin-left",
                                          "fo:margin-right",
                                          "fo:margin-top",
                                          "fo:text-indent",
                                          "fo:line-height",
                                          "style:line-height-at-least",
                                          "fo:break-before",
                                          "fo:text-align",
                                          "fo:text-align-last",
                                          "style:page-number",
                                          "fo:background-color",
                                          "style:border-line-width",
                                          "style:border-line-width-left",
                                          "style:border-line-width-right",
                                          "style:border-line-width-top",
                                          "style:border-line-width-bottom",
                                          "fo:border",
                                          "fo:border-left",
                                          "fo:border-right",
                                          "fo:border-top",
                                          "fo:border-bottom",
                                          "fo:keep-together",
                                          "fo:keep-with-next"};
  for (const char* kept : kKept) {
    if (std::strcmp(key, kept) == 0) return true;
  }
  return false;
}

// Plain XML gathered before it is deflated as one block: a document with a
// few styles never deflates any.
constexpr std::size_t kBlock = 64 * 1024;

// Find looks for this text in the finished XML to learn where the parent's name belongs, so it
// must match, byte for byte, what XmlWriter writes for that attribute.
constexpr std::string_view kParentAttribute = "style:parent-style-name=\"";

}  // namespace

// Gives a shelf's styles back in order, one block inflated at a time.
class OdfStyleTable::ShelfReader {
 public:
  // Only a reference is kept: the shelf must outlive the reader and stay unchanged while it is
  // read.
  explicit ShelfReader(const Shelf& shelf) : shelf_(shelf) {}
  // Sizes must be asked for in the order the styles were shelved, since nothing in the text marks
  // where one ends. The view returned points into the current block and holds only until a later
  // call inflates the next one.
  std::string_view Next(std::size_t size) {
    // Find shelves a style whole before it deflates, so no style straddles two blocks and a block
    // ends exactly where its last style does. Both sides are zero at first, so the first call
    // loads a block too.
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
        // After the deflated blocks comes the tail that never filled one, read in place.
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
    // The cast keeps a byte above 0x7f from being sign-extended into the upper bits of the hash.
    fnv = (fnv ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  }
  // std::hash promises the same value only within one run of the program, so digests are not for
  // storing.
  return {std::hash<std::string_view>{}(key), fnv};
}

const std::string& OdfStyleTable::Paragraph(const librevenge::RVNGPropertyList& props, OdfZone zone,
                                            std::string_view masterPage) {
  return Find(paragraphs_, knownParagraphs_, props, zone, masterPage, "S");
}

const std::string& OdfStyleTable::Span(const librevenge::RVNGPropertyList& props, OdfZone zone) {
  return Find(spans_, knownSpans_, props, zone, {}, "Span");
}

// Returns the name of the style for these properties, making it on first sight. A new style is
// written to XML at once and added to its shelf; only its name, place and size stay in the
// family's list.
const std::string& OdfStyleTable::Find(Family& family, Index& known,
                                       const librevenge::RVNGPropertyList& props, OdfZone zone,
                                       std::string_view masterPage, std::string_view prefix) {
  // Zone and master page are part of the key, so equal properties in another zone or with another
  // master page get a style of their own. The newline keeps the page's name from running into the
  // properties.
  std::string key(1, zone == OdfZone::kMaster ? 'M' : 'B');
  key += masterPage;
  key += '\n';
  key += props.getPropString().cstr();
  // The index stored is the count before the new style is appended, which is the position it then
  // takes.
  auto [at, added] = known.emplace(DigestOf(key), family.styles.size());
  if (!added) return family.styles[at->second].name;
  const std::string number = std::to_string(family.styles.size());
  Style& style = family.styles.emplace_back();
  style.name = std::string(prefix) + (zone == OdfZone::kMaster ? "_M" : "") + number;
  style.zone = zone;
  // A shelf holds one zone and one length of number, so that within it the order of making is also
  // the order by name, in which Write reads. Body style 7 goes to shelf 1, body style 12 to shelf
  // 2 and master style 12 to shelf 13. The offset of 11 keeps the zones apart for numbers of up to
  // ten digits.
  style.shelf = static_cast<std::uint8_t>((zone == OdfZone::kMaster ? 11 : 0) + number.size());
  XmlWriter xml;
  if (&family == &paragraphs_) {
    WriteParagraph(xml, style, WithTabsFromIndent(props), masterPage);
    // The offset just past the opening quote; the empty value's closing quote follows directly.
    style.parentAt =
        static_cast<std::uint32_t>(xml.str().find(kParentAttribute) + kParentAttribute.size());
  } else {
    WriteSpan(xml, style, props);
    if (const librevenge::RVNGProperty* font = props["style:font-name"]) {
      fonts_.insert(font->getStr().cstr());
    }
  }
  // Counted with the parent still empty, as the text lies on the shelf.
  style.size = static_cast<std::uint32_t>(xml.str().size());
  Shelf& shelf = family.shelves[style.shelf];
  shelf.open += xml.str();
  // Tested after the whole style is in, so a block may run somewhat over kBlock but never cuts a
  // style.
  if (shelf.open.size() >= kBlock) {
    // For zlib, length is the buffer's room on the way in and the bytes used on the way out.
    uLongf length = compressBound(shelf.open.size());
    std::string deflated(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &length,
                  reinterpret_cast<const Bytef*>(shelf.open.data()), shelf.open.size(),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
      throw std::bad_alloc();
    }
    deflated.resize(length);
    deflated.shrink_to_fit();
    // The plain size is kept beside the bytes, because the reader needs it to size its buffer; it
    // must be taken before the clear.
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
    // Names compare as text: S1, S10, S11, S2. Reading thus hops between shelves, yet moves only
    // forward within each.
    std::sort(sorted.begin(), sorted.end(),
              [](const Style* a, const Style* b) { return a->name < b->name; });
    // One reader a shelf, each with its own place and at most one inflated block.
    std::vector<ShelfReader> readers;
    readers.reserve(family->shelves.size());
    for (const Shelf& shelf : family->shelves) readers.emplace_back(shelf);
    for (const Style* style : sorted) {
      // Every style of the zone has to be taken, even if it were not to be written, or the later
      // ones on its shelf would be cut at the wrong place.
      const std::string_view xml = readers[style->shelf].Next(style->size);
      if (family == &spans_) {
        out.Raw(xml);
      } else {
        out.Raw(xml.substr(0, style->parentAt));
        // The parent is asked for only now, by the style's name, and escaped here because Raw
        // writes text as it stands.
        out.Raw(EscapeXmlAttribute(parent(style->name)));
        out.Raw(xml.substr(style->parentAt));
      }
      if (written) written();
    }
  }
}

// With an empty parent, whose name Write puts in.
void OdfStyleTable::WriteParagraph(XmlWriter& out, const Style& style,
                                   const librevenge::RVNGPropertyList& props,
                                   std::string_view masterPage) {
  librevenge::RVNGPropertyList attributes;
  attributes.insert("style:name", style.name.c_str());
  attributes.insert("style:family", "paragraph");
  // Needed though empty: Find searches for this attribute to set parentAt.
  attributes.insert("style:parent-style-name", "");
  if (!masterPage.empty())
    attributes.insert("style:master-page-name", std::string(masterPage).c_str());
  out.Open("style:style", attributes);

  librevenge::RVNGPropertyList properties;
  librevenge::RVNGPropertyList::Iter i(props);
  for (i.rewind(); i.next();) {
    // Child lists have no single value to copy; the tab stops are written further down.
    if (i.child() != nullptr) continue;
    if (std::strcmp(i.key(), "fo:margin-bottom") == 0) {
      // A negative bottom margin is written as zero.
      if (i()->getDouble() > 0.0) {
        properties.insert(i.key(), i()->getStr());
      } else {
        properties.insert(i.key(), 0.0);
      }
    } else if (IsParagraphProperty(i.key())) {
      properties.insert(i.key(), i()->getStr());
    }
  }
  properties.insert("style:justify-single-word", "false");
  out.Open("style:paragraph-properties", properties);
  const librevenge::RVNGPropertyListVector* stops = props.child("style:tab-stops");
  // An empty list writes no element at all.
  if (stops != nullptr && stops->count() > 0) {
    out.Open("style:tab-stops", librevenge::RVNGPropertyList());
    for (unsigned long k = 0; k < stops->count(); ++k) {
      const librevenge::RVNGPropertyList& stop = (*stops)[k];
      // Left of the indent: no place to stop.
      if (stop["style:position"] != nullptr && stop["style:position"]->getDouble() < 0.0) continue;
      out.Open("style:tab-stop", stop);
      out.Close("style:tab-stop");
    }
    out.Close("style:tab-stops");
  }
  out.Close("style:paragraph-properties");
  out.Close("style:style");
}

void OdfStyleTable::WriteSpan(XmlWriter& out, const Style& style,
                              const librevenge::RVNGPropertyList& props) {
  librevenge::RVNGPropertyList attributes;
  attributes.insert("style:name", style.name.c_str());
  attributes.insert("style:family", "text");
  // A copy to edit: the display name moves from the text properties to the style element, and the
  // script variants are added below.
  librevenge::RVNGPropertyList text(props);
  if (const librevenge::RVNGProperty* display = props["style:display-name"]) {
    attributes.insert("style:display-name", display->getStr());
    text.remove("style:display-name");
  }
  out.Open("style:style", attributes);
  // The same look for every script.
  for (const char* name : {"style:font-name", "fo:font-size", "fo:font-weight", "fo:font-style"}) {
    const librevenge::RVNGProperty* value = props[name];
    if (value == nullptr) continue;
    // A size of zero or less is dropped, and no variants are made from it.
    if (std::strcmp(name, "fo:font-size") == 0 && value->getDouble() <= 0.0) {
      text.remove(name);
      continue;
    }
    // The prefix is cut off and replaced: fo:font-size gives style:font-size-asian and
    // style:font-size-complex. Each name in the list has a colon, so strchr finds one.
    const std::string base = std::strchr(name, ':') + 1;
    text.insert(("style:" + base + "-asian").c_str(), value->getStr());
    text.insert(("style:" + base + "-complex").c_str(), value->getStr());
  }
  // Unlike a paragraph's, a span's properties are not filtered: whatever else came in is handed to
  // the writer too.
  out.Open("style:text-properties", text);
  out.Close("style:text-properties");
  out.Close("style:style");
}

}  // namespace pfsconv
