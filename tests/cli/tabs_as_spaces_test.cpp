// Tabs become the no-break spaces that reach their stops, and runs of spaces
// survive, for generators that lose both.
#include <gtest/gtest.h>

#include "formats/text_relay.h"
#include "recording_document.h"

namespace pfsconv {
namespace {

using testing::RecordingInterface;

librevenge::RVNGPropertyList Stop(double inches, const char* type) {
  librevenge::RVNGPropertyList stop;
  stop.insert("style:position", inches, librevenge::RVNG_INCH);
  stop.insert("style:type", type);
  if (std::string_view(type) == "char") stop.insert("style:char", ".");
  return stop;
}

// The paragraph's text as it comes out, '~' for each no-break space.
std::string Played(double indent, const std::vector<librevenge::RVNGPropertyList>& stops,
                   const std::vector<std::string>& parts) {
  RecordingInterface doc;
  TabsAsSpacesRelay relay(doc);
  librevenge::RVNGPropertyList props;
  props.insert("fo:margin-left", indent, librevenge::RVNG_INCH);
  librevenge::RVNGPropertyListVector tabs;
  for (const auto& stop : stops) tabs.append(stop);
  if (!stops.empty()) props.insert("style:tab-stops", tabs);
  relay.openParagraph(props);
  relay.openSpan(librevenge::RVNGPropertyList());
  for (const std::string& part : parts) {
    if (part == "\t") {
      relay.insertTab();
    } else {
      relay.insertText(part.c_str());
    }
  }
  relay.closeSpan();
  relay.closeParagraph();
  EXPECT_EQ(doc.Outline().substr(0, 22), "openParagraph openSpan");
  EXPECT_EQ(doc.Named("insertTab").size(), 0u);
  std::string text;
  for (const auto& call : doc.Named("insertText")) text += call.text;
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
      shown += '~';
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

TEST(TabsAsSpaces, EachTabReachesItsStop) {
  struct Case {
    const char* name;
    double indent;
    std::vector<librevenge::RVNGPropertyList> stops;
    std::vector<std::string> parts;
    const char* want;
  };
  const Case cases[] = {
      {"left stop", 0, {Stop(1.0, "left")}, {"Item", "\t", "Price"}, "Item~~~~~~Price"},
      {"decimal stop", 0, {Stop(1.0, "char")}, {"A", "\t", "12.50"}, "A~~~~~~~12.50"},
      {"right stop", 0, {Stop(1.0, "right")}, {"A", "\t", "end"}, "A~~~~~~end"},
      {"centre stop", 0, {Stop(1.0, "center")}, {"\t", "four"}, "~~~~~~~~four"},
      {"default stops", 0, {}, {"ab", "\t", "c", "\t", "d"}, "ab~~~c~~~~d"},
      {"past the last stop", 0, {Stop(0.3, "left")}, {"abcd", "\t", "e"}, "abcd~e"},
      {"from the indent", 0.4, {Stop(1.0, "left")}, {"ab", "\t", "c"}, "ab~~~~c"},
      {"runs of spaces", 0, {}, {"  two  spaces "}, "~~two ~spaces "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Played(c.indent, c.stops, c.parts), c.want) << c.name;
  }
}

}  // namespace
}  // namespace pfsconv
