// The typeface reaches every format that names fonts: monospaced by default,
// proportional when asked for.
#include <gtest/gtest.h>

#include "sink_fixture.h"

namespace pfsconv::sinktest {
namespace {

// All the members of a zip package, one after the other.
std::string Unzipped(const std::string& bytes) {
  // Member names and boundaries are dropped, so a fragment is found whichever member holds it.
  std::string all;
  for (const ZipEntry& entry : ReadZip(bytes)) all += entry.data;
  return all;
}

TEST(Typeface, EveryFormatSetsTheChosenFont) {
  struct Case {
    const char* format;
    // Only labels a failure; the font is chosen by Render's second argument below, so the two must
    // be kept in step.
    bool proportional;
    std::string out;
    std::vector<std::string> fragments;
  };
  // Stops just after the opening quote of the font name. A case adds the name and the closing "/>,
  // so the name must match as the attribute's whole value.
  const std::string standard =
      "style:name=\"Standard\"><style:text-properties fo:font-size=\"12.0000pt\" "
      "style:font-name=\"";
  // Matched as exact text, so the order of the attributes counts as well as their values.
  const std::string monoFace =
      "<style:font-face style:font-family-generic=\"modern\" style:font-pitch=\"fixed\" "
      "style:name=\"Liberation Mono\" svg:font-family=\"Liberation Mono;DejaVu Sans Mono;Courier "
      "New\"/>";
  const std::string monoCss =
      "\"Liberation Mono\", \"DejaVu Sans Mono\", \"Courier New\", monospace";
  const std::string serifCss = "\"Liberation Serif\", \"DejaVu Serif\", \"Times New Roman\", serif";
  // Every render runs while this array is filled, before the first check. The odt and epub
  // packages are unzipped first because deflated bytes would not show the text; fodt and html are
  // searched as they come.
  const Case cases[] = {
      {"odt", false, Unzipped(Render(MakeOdtSink)), {standard + "Liberation Mono\"/>", monoFace}},
      {"odt",
       true,
       Unzipped(Render(MakeOdtSink, true)),
       {standard + "Liberation Serif\"/>",
        "style:font-pitch=\"variable\" style:name=\"Liberation Serif\""}},
      {"fodt", false, Render(MakeFodtSink), {standard + "Liberation Mono\"/>", monoFace}},
      {"html", false, Render(MakeHtmlSink), {"font: 12pt/12pt " + monoCss + ";"}},
      {"html", true, Render(MakeHtmlSink, true), {"font: 12pt/12pt " + serifCss + ";"}},
      {"epub",
       false,
       Unzipped(Render(MakeEpubSink)),
       {"body { font-family: " + monoCss + "; font-size: 12pt; }"}},
      {"epub",
       true,
       Unzipped(Render(MakeEpubSink, true)),
       {"body { font-family: " + serifCss + "; font-size: 12pt; }"}},
  };
  for (const Case& c : cases) {
    for (const std::string& fragment : c.fragments) {
      // EXPECT rather than ASSERT, so one missing fragment does not hide the others.
      EXPECT_NE(c.out.find(fragment), std::string::npos)
          << c.format << (c.proportional ? " proportional" : "") << " lacks " << fragment;
    }
  }
}

}  // namespace
}  // namespace pfsconv::sinktest
