// Plays a TextDocument into a librevenge text interface, each format and
// page as the property lists librevenge's generators read.
#pragma once

#include <librevenge/librevenge.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/text_document.h"

namespace pfsconv {

class RvngBridge : public TextDocument {
 public:
  explicit RvngBridge(librevenge::RVNGTextInterface& target);

  void Begin(const DocumentInfo& info, const PageLayout& page) override;
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override;
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override;
  void End() override;

 private:
  void Play(const ParagraphFormat& format, bool breakBefore, std::span<const Run> runs);
  const librevenge::RVNGPropertyList& PropertiesOf(const ParagraphFormat& format, bool breakBefore);
  void InsertText(std::string_view text);

  librevenge::RVNGTextInterface& target_;
  struct Cached {
    std::uint32_t id = 0;  // the format's id, twice, and one more with a break before
    librevenge::RVNGPropertyList props;
  };
  static constexpr std::size_t kCached = 64;
  std::array<Cached, kCached> cached_;
  std::array<librevenge::RVNGPropertyList, kAttributeSets> spans_;
  const librevenge::RVNGPropertyList none_;
  librevenge::RVNGString text_;  // reused for each piece of text
  std::string piece_;            // the text being inserted, with its terminator
};

}  // namespace pfsconv
