// The automatic styles of an OpenDocument text, and the one place that
// turns the model's formats and attributes into ODF's attributes: each
// distinct paragraph format or set of span attributes becomes one style, named when it first comes
// and written once the document is complete. What is kept grows with the number of distinct looks,
// never with the text: each style as its finished XML, deflated a block at a time, and a 128-bit
// digest of what it is made of, which finds it again.
//
// Styles used in the page's header and footer live in styles.xml and are
// named S_M<n> and Span_M<n>; those of the body live in content.xml and are
// named S<n> and Span<n>. Both share one count per family, so that no name
// is given twice, and the same look in both places is two styles. Each zone
// lists its spans, then its paragraphs, in the order of their names.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/xml_writer.h"
#include "model/text_document.h"

namespace pfsconv {

enum class OdfZone { kMaster, kBody };

class OdfStyleTable {
 public:
  // The name of the paragraph style for this format in the zone, made if
  // new. A non-empty master page ties the page's first paragraph to it;
  // that is part of the look.
  const std::string& Paragraph(const ParagraphFormat& format, bool breakBefore, OdfZone zone,
                               std::string_view masterPage = {});
  // A note's own paragraph, which has no format.
  const std::string& NoteParagraph(OdfZone zone);
  // The span style of a set of attributes.
  const std::string& Span(unsigned attrs, OdfZone zone);

  // Writes the zone's span styles, then its paragraph styles, each of the
  // latter under the parent named by `parent` (given the style's name);
  // `written`, when given, is called after each style, to pass `out`'s
  // bytes on.
  void Write(XmlWriter& out, OdfZone zone,
             const std::function<std::string_view(const std::string&)>& parent,
             const std::function<void()>& written = {}) const;

 private:
  struct Style {
    std::string name;
    OdfZone zone;
    std::uint8_t shelf;      // of its family, where its XML is
    std::uint32_t size;      // of its XML: the whole element, a paragraph's without its parent
    std::uint32_t parentAt;  // where a paragraph's parent's name goes in it
  };
  // The XML of the styles of one zone whose names have one count of
  // digits, in the order they came, which is their names' order: deflated
  // blocks, then the bytes not yet a block's worth.
  struct Shelf {
    struct Block {
      std::string deflated;
      std::size_t size;
    };
    std::vector<Block> blocks;
    std::string open;
  };
  class ShelfReader;
  struct Family {
    std::deque<Style> styles;  // names stay where they are as styles are added
    std::array<Shelf, 2 * 11> shelves;
  };
  struct Digest {
    std::uint64_t a, b;
    bool operator==(const Digest&) const = default;
  };
  struct DigestHash {
    std::size_t operator()(const Digest& d) const { return static_cast<std::size_t>(d.a); }
  };
  using Index = std::unordered_map<Digest, std::size_t, DigestHash>;
  static Digest DigestOf(std::string_view key);

  // The style of `key` in the zone, its XML made by `write` if it is new.
  const std::string& Find(Family& family, Index& known, std::string_view key, OdfZone zone,
                          std::string_view prefix,
                          const std::function<void(std::string&, const std::string&)>& write);
  static void WriteParagraph(std::string& out, const std::string& name,
                             const ParagraphFormat* format, bool breakBefore,
                             std::string_view masterPage);

  Family paragraphs_, spans_;
  Index knownParagraphs_, knownSpans_;
  std::string key_;  // the key being looked up
};

}  // namespace pfsconv
