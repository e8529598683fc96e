/*
 * Feeds a DocumentPlayer the calls of a document filter and checks the document calls that come
 * out, as a RecordingDocument kept them. All tests but the one-pass one go through Build, which
 * spools the body, so that the way the page opens can depend on lines sent later. Lengths go in as
 * twips, 1440 to the inch, and are expected in inches (720 becomes 0.5), except the line height,
 * which is in points. A paragraph ends at its Break, and several tests pin down whether a setting
 * or mark sent around that Break belongs to it or to the next paragraph.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/look.h"
#include "model/document_player.h"
#include "model/paragraph_spool.h"
#include "recording_document.h"

namespace pfsconv {
namespace {

using testing::Cp437;
using testing::Num;
using testing::Prop;
using testing::RecordingDocument;

// The loop variable is unsigned so that a byte above 127 reaches Char as 128 to 255 and not as a
// negative number.
void Text(FilterOutput& b, const std::string& text) {
  for (unsigned char c : text) b.Char(c);
}

// Feeds the calls once, as the host does, to a player that spools the body
// as pfsconv's document formats do and plays the document into a recording
// interface.
RecordingDocument Build(const std::function<void(FilterOutput&)>& calls, bool commands = false,
                        Paper paper = Paper::Letter) {
  // The player works on this spool and on doc while it runs, so both are declared before it and
  // outlive it.
  ParagraphSpool spool(Cp437(), commands);
  spool.Open();
  RecordingDocument doc;
  PlayerSettings settings;
  settings.paperWidth = SizeOf(paper).width;
  settings.paperHeight = SizeOf(paper).height;
  // The wide paper goes in beside the ordinary one, since the player turns to it when a line does
  // not fit.
  settings.widePaperWidth = WideSizeOf(paper).width;
  settings.widePaperHeight = WideSizeOf(paper).height;
  settings.spool = &spool;
  DocumentPlayer player(Cp437(), commands, doc, settings);
  calls(player.calls());
  // Has to come before doc is returned, because the recording is complete only then. A failure
  // marks the test but still hands doc back.
  EXPECT_TRUE(player.Finish());
  return doc;
}

TEST(DocumentBuilder, IndentsAreThoseSentJustBeforeTheBreak) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    b.Indents(0, 0, 0);
    Text(b, "first");
    // 576 twips are a left margin of 0.4 inch. The third argument is where the first line starts,
    // so its indent is (1296 - 576) / 1440 = 0.5.
    b.Indents(576, 0, 1296);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Indents(0, 0, 0);  // the reset after the break belongs to no paragraph
    Text(b, "second");
    // With the first line at 0 and the others at 720 the indent turns negative, -0.5: a hanging
    // paragraph.
    b.Indents(720, 0, 0);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    Text(b, "third");
    b.Indents(0, 0, 0);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  auto paragraphs = doc.Named("openParagraph");
  ASSERT_EQ(paragraphs.size(), 3u);
  EXPECT_DOUBLE_EQ(Num(paragraphs[0].props, "fo:margin-left"), 0.4);
  EXPECT_DOUBLE_EQ(Num(paragraphs[0].props, "fo:text-indent"), 0.5);
  EXPECT_DOUBLE_EQ(Num(paragraphs[1].props, "fo:margin-left"), 0.5);
  EXPECT_DOUBLE_EQ(Num(paragraphs[1].props, "fo:text-indent"), -0.5);
  EXPECT_DOUBLE_EQ(Num(paragraphs[2].props, "fo:margin-left"), 0.0);
  EXPECT_DOUBLE_EQ(Num(paragraphs[2].props, "fo:text-indent"), 0.0);
}

TEST(DocumentBuilder, AlignmentAndSpacingOfEachParagraph) {
  struct Case {
    int align;
    int spacing;
    const char* textAlign;
    double lineHeight;
  };
  const Case cases[] = {{VW_ALIGN_LEFT, 240, "left", 1.0},
                        {VW_ALIGN_RIGHT, 480, "end", 2.0},
                        {VW_ALIGN_CENTER, 240, "center", 1.0}};
  RecordingDocument doc = Build([&](FilterOutput& b) {
    for (const Case& c : cases) {
      b.Align(c.align);
      // 240 is a single line of 12 points, so the 480 of the second case is expected as 24.
      b.Spacing(1, c.spacing, 0, 0);
      Text(b, "x");
      b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    }
  });
  auto paragraphs = doc.Named("openParagraph");
  ASSERT_EQ(paragraphs.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Prop(paragraphs[i].props, "fo:text-align"), cases[i].textAlign) << i;
    // The pitch in points, twelve to the single line.
    EXPECT_DOUBLE_EQ(Num(paragraphs[i].props, "fo:line-height"), 12 * cases[i].lineHeight) << i;
  }
}

TEST(DocumentBuilder, OneTextCallPerRunOfEqualAttributes) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    Text(b, "plain ");
    b.Attr(VW_ATTR_BOLD, 1);
    Text(b, "bold");
    b.Attr(VW_ATTR_ITALIC, 1);
    // The tab is a call of its own but no change of attributes, so it splits the text into two
    // insertText calls inside one span: seven texts, but six spans.
    Text(b, "both\tafter");
    b.Attr(VW_ATTR_BOLD, 0);
    b.Attr(VW_ATTR_ITALIC, 0);
    b.Attr(VW_ATTR_UNDERLINE, 1);
    Text(b, "u");
    b.Attr(VW_ATTR_UNDERLINE, 0);
    b.Attr(VW_ATTR_SUPERSCRIPT, 1);
    Text(b, "2");
    b.Attr(VW_ATTR_SUPERSCRIPT, 0);
    b.Attr(VW_ATTR_SUBSCRIPT, 1);
    Text(b, "i");
    b.Attr(VW_ATTR_SUBSCRIPT, 0);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  std::vector<std::string> texts;
  for (const auto& c : doc.Named("insertText")) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"plain ", "bold", "both", "after", "u", "2", "i"}));
  EXPECT_EQ(doc.Named("insertTab").size(), 1u);
  auto spans = doc.Named("openSpan");
  ASSERT_EQ(spans.size(), 6u);
  EXPECT_EQ(Prop(spans[0].props, "fo:font-weight"), "");
  EXPECT_EQ(Prop(spans[1].props, "fo:font-weight"), "bold");
  EXPECT_EQ(Prop(spans[2].props, "fo:font-weight"), "bold");
  EXPECT_EQ(Prop(spans[2].props, "fo:font-style"), "italic");
  EXPECT_EQ(Prop(spans[3].props, "style:text-underline-type"), "single");
  EXPECT_EQ(Prop(spans[3].props, "style:text-underline-style"), "solid");
  EXPECT_EQ(Prop(spans[4].props, "style:text-position"), "super 58%");
  EXPECT_EQ(Prop(spans[5].props, "style:text-position"), "sub 58%");
}

TEST(DocumentBuilder, CharactersBecomeUtf8ThroughTheCodePage) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    b.Char(0x82);   // e acute in CP437
    b.Char(7);      // the PC's glyph for a control byte: a bullet
    b.Char(0xE1);   // sharp s
    // Adds nothing to the text: the three characters before it make up the whole string expected
    // below.
    b.Char(65535);  // end of data inside a header line
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  auto texts = doc.Named("insertText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "\xC3\xA9\xE2\x80\xA2\xC3\x9F");
}

// A line of embedded command text between two lines of text, a page mark first.
void CommandLine(FilterOutput& b) {
  Text(b, "before");
  b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  // The mark comes before its paragraph has text, and that paragraph is a command line. Where
  // command lines are dropped, the break has to move to the next paragraph or it would be lost.
  b.Mark(VW_MARK_NEW_PAGE, 0);
  for (unsigned char c : std::string("*NEW PAGE*")) b.CharKind(c, VW_CHAR_KIND_COMMAND);
  b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  // Command text too, yet without the commands option its line stays as an empty paragraph, and so
  // takes the page break over.
  b.CharKind(' ', VW_CHAR_KIND_COMMAND);  // the space of a blank line
  b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  Text(b, "after");
  b.Break(VW_BREAK_PARAGRAPH, 0, 1);
}

TEST(DocumentBuilder, CommandLinesVanishAndPassTheirPageBreakOn) {
  RecordingDocument doc = Build(CommandLine);
  auto paragraphs = doc.Named("openParagraph");
  ASSERT_EQ(paragraphs.size(), 3u);  // before, the blank line, after
  EXPECT_EQ(Prop(paragraphs[0].props, "fo:break-before"), "");
  EXPECT_EQ(Prop(paragraphs[1].props, "fo:break-before"), "page");
  EXPECT_EQ(Prop(paragraphs[2].props, "fo:break-before"), "");
  std::string all;
  for (const auto& c : doc.Named("insertText")) all += c.text + "|";
  EXPECT_EQ(all, "before|after|");
}

TEST(DocumentBuilder, CommandsOptionKeepsCommandText) {
  RecordingDocument doc = Build(CommandLine, /*commands=*/true);
  auto paragraphs = doc.Named("openParagraph");
  // One more than without the option: the command line itself, which now keeps its page break.
  ASSERT_EQ(paragraphs.size(), 4u);
  EXPECT_EQ(Prop(paragraphs[1].props, "fo:break-before"), "page");
  std::string all;
  for (const auto& c : doc.Named("insertText")) all += c.text + "|";
  EXPECT_EQ(all, "before|*NEW PAGE*| |after|");
}

TEST(DocumentBuilder, PageMarkInsideAParagraphSplitsItThere) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    Text(b, "one ");
    b.Mark(VW_MARK_NEW_PAGE, 0);
    Text(b, "still one");
    // Sent after the mark, these still govern the whole paragraph. The first piece gets the
    // first-line indent, (720 - 288) / 1440 = 0.3; the piece after the page break goes on like a
    // later line, with no indent but the left margin of 288 / 1440 = 0.2.
    b.Indents(288, 0, 720);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Indents(0, 0, 0);
    Text(b, "two");
    b.Mark(VW_MARK_NEW_PAGE, 0);  // after the last text: the next paragraph's
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    Text(b, "three");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  struct Want {
    const char* text;
    const char* breakBefore;
    double indent;
  };
  const Want want[] = {
      {"one ", "", 0.3}, {"still one", "page", 0.0}, {"two", "", 0.0}, {"three", "page", 0.0}};
  auto paragraphs = doc.Named("openParagraph");
  auto texts = doc.Named("insertText");
  ASSERT_EQ(paragraphs.size(), std::size(want));
  ASSERT_EQ(texts.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(texts[i].text, want[i].text);
    EXPECT_EQ(Prop(paragraphs[i].props, "fo:break-before"), want[i].breakBefore) << i;
    EXPECT_DOUBLE_EQ(Num(paragraphs[i].props, "fo:text-indent"), want[i].indent) << i;
  }
  EXPECT_DOUBLE_EQ(Num(paragraphs[1].props, "fo:margin-left"), 0.2);
}

TEST(DocumentBuilder, RegionsBecomeHeaderAndFooterInsideThePageSpan) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    // The left margin is 1296 / 1440 = 0.9. The text area ends a tenth of an inch past 9936, at
    // 7.0, which leaves 8.5 - 7.0 = 1.5 on the right.
    b.Margins(1296, 9936);
    b.Break(VW_BREAK_REGION_BEGIN, 0, 0);
    b.Region(VW_REGION_HEADER, 3);
    b.Align(VW_ALIGN_CENTER);
    Text(b, "Head");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    Text(b, "Head 2");
    b.Char(65535);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Break(VW_BREAK_REGION_END, 0, 0);
    b.Break(VW_BREAK_REGION_BEGIN, 0, 0);
    b.Region(VW_REGION_FOOTER, 3);
    Text(b, "Foot");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Break(VW_BREAK_REGION_END, 0, 0);
    b.Align(VW_ALIGN_LEFT);
    Text(b, "Body");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Margins(0, 20000);  // after the last paragraph: it changes nothing
    b.Break(VW_BREAK_DOCUMENT, 0, 0);
  });
  // Header and footer open inside the page span and before the first body paragraph, and the
  // breaks that begin and end a region make no paragraphs of their own.
  EXPECT_EQ(doc.Outline(),
            "setDocumentMetaData startDocument openPageSpan "
            "openHeader openParagraph openSpan insertText closeSpan closeParagraph "
            "openParagraph openSpan insertText closeSpan closeParagraph closeHeader "
            "openFooter openParagraph openSpan insertText closeSpan closeParagraph closeFooter "
            "openParagraph openSpan insertText closeSpan closeParagraph "
            "closePageSpan endDocument");
  EXPECT_EQ(Prop(doc.Named("openHeader")[0].props, "librevenge:occurrence"), "all");
  EXPECT_EQ(Prop(doc.Named("openFooter")[0].props, "librevenge:occurrence"), "all");
  EXPECT_EQ(doc.Named("insertText")[1].text, "Head 2");
  const librevenge::RVNGPropertyList page = doc.Named("openPageSpan")[0].props;
  EXPECT_DOUBLE_EQ(Num(page, "fo:page-width"), 8.5);
  EXPECT_DOUBLE_EQ(Num(page, "fo:page-height"), 11.0);
  EXPECT_DOUBLE_EQ(Num(page, "fo:margin-top"), 1.0);
  EXPECT_DOUBLE_EQ(Num(page, "fo:margin-bottom"), 1.0);
  EXPECT_DOUBLE_EQ(Num(page, "fo:margin-left"), 0.9);
  EXPECT_NEAR(Num(page, "fo:margin-right"), 1.5, 1e-9);
  EXPECT_EQ(Prop(doc.Named("openParagraph")[0].props, "fo:text-align"), "center");
}

// Without a spool, for a sink that reads only the text and the regions, the
// regions sent before the body open the page as with one; a region sent
// after the body began is played where it comes.
TEST(DocumentBuilder, OnePassPlaysTheRegionsSentBeforeTheBody) {
  auto region = [](FilterOutput& b, int kind, const char* text) {
    b.Break(VW_BREAK_REGION_BEGIN, 0, 0);
    b.Region(kind, 3);
    Text(b, text);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Break(VW_BREAK_REGION_END, 0, 0);
  };
  RecordingDocument doc;
  // The settings name no spool, so the player cannot look at the whole body before it opens the
  // page.
  DocumentPlayer player(Cp437(), false, doc, {});
  FilterOutput& b = player.calls();
  // Build makes no such call; here it supplies the format name that the metadata's description is
  // expected to show.
  b.Opened(2, 0, "PFS: WRITE", "");
  region(b, VW_REGION_HEADER, "Head");
  Text(b, "Body");
  b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  // The body has begun, so this footer opens after the Body paragraph, though still before the
  // page span closes.
  region(b, VW_REGION_FOOTER, "Late");
  b.Break(VW_BREAK_DOCUMENT, 0, 0);
  EXPECT_TRUE(player.Finish());
  const std::string paragraph = "openParagraph openSpan insertText closeSpan closeParagraph";
  EXPECT_EQ(doc.Outline(), "setDocumentMetaData startDocument openPageSpan openHeader " +
                               paragraph + " closeHeader " + paragraph + " openFooter " +
                               paragraph + " closeFooter closePageSpan endDocument");
  auto texts = doc.Named("insertText");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Head");
  EXPECT_EQ(texts[1].text, "Body");
  EXPECT_EQ(texts[2].text, "Late");
  EXPECT_EQ(Prop(doc.Named("setDocumentMetaData")[0].props, "dc:description"),
            "Original format: PFS: WRITE");
}

TEST(DocumentBuilder, ThePageFitsTheWidestLine) {
  struct Case {
    const char* name;
    Paper paper;
    std::int32_t left, right, tab;  // margins and one tab stop, twips
    double width, height, marginLeft, marginRight;
    const char* orientation;
  };
  // The line's end is the farther of right margin and tab stop, plus 0.1 inch. For plain Letter
  // that is 10080 / 1440 + 0.1 = 7.1, leaving 8.5 - 7.1 = 1.4. The tab stop at 15840 reaches 11.1,
  // too wide for 8.5, so the fanfold is taken and 14.875 - 11.1 = 3.775 is left. In the last row
  // the line ends at 22896 / 1440 + 0.1 = 16, past the fanfold, and the page becomes 16 plus a
  // right margin of 1.
  const Case cases[] = {
      // The text area ends after the right margin's column, a tenth of an
      // inch past its start.
      {"letter", Paper::Letter, 1440, 10080, 2160, 8.5, 11, 1, 1.4, ""},
      {"a4", Paper::A4, 1440, 10080, 2160, 210 / 25.4, 297 / 25.4, 1, 210 / 25.4 - 7.1, ""},
      // Too wide for Letter: the wide carriage's fanfold; for A4: A4 turned.
      {"fanfold", Paper::Letter, 0, 14400, 2160, 14.875, 11, 0, 4.775, "landscape"},
      {"a4 turned", Paper::A4, 0, 14400, 2160, 297 / 25.4, 210 / 25.4, 0, 297 / 25.4 - 10.1,
       "landscape"},
      {"132 columns", Paper::Letter, 1440, 129 * 144, 2160, 14.875, 11, 1, 1.875, "landscape"},
      {"a tab stop past the margin", Paper::Letter, 1440, 10080, 15840, 14.875, 11, 1, 3.775,
       "landscape"},
      // Wider than the fanfold: as wide as the line.
      {"wider", Paper::Letter, 1440, 159 * 144, 2160, 17, 11, 1, 1, "landscape"},
  };
  for (const Case& c : cases) {
    RecordingDocument doc = Build(
        [&](FilterOutput& b) {
          b.Margins(c.left, c.right);
          b.TabsBegin();
          b.Tab(TabStopRecord{1, 0, 0, {0, 0}, c.tab});
          b.TabsEnd();
          Text(b, "x");
          b.Break(VW_BREAK_PARAGRAPH, 0, 1);
        },
        false, c.paper);
    const librevenge::RVNGPropertyList page = doc.Named("openPageSpan").at(0).props;
    EXPECT_NEAR(Num(page, "fo:page-width"), c.width, 1e-9) << c.name;
    EXPECT_NEAR(Num(page, "fo:page-height"), c.height, 1e-9) << c.name;
    EXPECT_NEAR(Num(page, "fo:margin-left"), c.marginLeft, 1e-9) << c.name;
    EXPECT_NEAR(Num(page, "fo:margin-right"), c.marginRight, 1e-9) << c.name;
    EXPECT_EQ(Prop(page, "style:print-orientation"), c.orientation) << c.name;
  }
}

TEST(DocumentBuilder, MarginChangesBecomeIndentsFromThePageMargins) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    b.Margins(1440, 10080);
    Text(b, "first");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Margins(2880, 8640);  // a ruler line narrows the text
    Text(b, "narrow");
    b.Indents(288, 0, 288);
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
    b.Indents(0, 0, 0);
    // and another widens it past the first margins, as far as Letter holds
    b.Margins(720, 11376);
    Text(b, "wide");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  const librevenge::RVNGPropertyList page = doc.Named("openPageSpan").at(0).props;
  // The page takes the outermost margins of the three paragraphs, here both from the last one: 720
  // / 1440 = 0.5 on the left, and 8.5 - (11376 / 1440 + 0.1) = 0.5 on the right.
  EXPECT_DOUBLE_EQ(Num(page, "fo:margin-left"), 0.5);
  EXPECT_NEAR(Num(page, "fo:margin-right"), 0.5, 1e-9);
  EXPECT_EQ(doc.Named("openPageSpan").size(), 1u);  // no page break forced
  // Distances from the page margins, left and right. First paragraph: (1440 - 720) / 1440 = 0.5
  // and (11376 - 10080) / 1440 = 0.9. Second: (2880 - 720 + 288) / 1440 = 1.7, its own indent
  // included, and (11376 - 8640) / 1440 = 1.9. The third set the page's margins, so its left
  // distance is 0.
  const double want[][2] = {{0.5, 0.9}, {1.7, 1.9}, {0.0, -999.0}};
  auto paragraphs = doc.Named("openParagraph");
  ASSERT_EQ(paragraphs.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_DOUBLE_EQ(Num(paragraphs[i].props, "fo:margin-left"), want[i][0]) << i;
    EXPECT_DOUBLE_EQ(Num(paragraphs[i].props, "fo:margin-right"), want[i][1]) << i;
  }
}

// Looks made once are reused while they last: more looks in turn than are
// kept, tab stops that change and come back, each paragraph with its own.
TEST(DocumentBuilder, EveryParagraphHasItsOwnLookWhenLooksTakeTurns) {
  constexpr int kLooks = 13;
  RecordingDocument doc = Build([](FilterOutput& b) {
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < kLooks; ++i) {
        b.Indents(144 * i, 0, 144 * i);
        b.TabsBegin();
        // The stops repeat after three paragraphs but the indents only after thirteen, so a look
        // found again by just one of the two would show up as wrong.
        b.Tab(TabStopRecord{1, 0, 0, {0, 0}, 1440 + 720 * (i % 3)});
        b.TabsEnd();
        // A page break must not stick to a look that is used again: paragraphs 5, 18 and 31 have
        // one and no others do.
        if (i == 5) b.Mark(VW_MARK_NEW_PAGE, 0);
        Text(b, "x");
        b.Break(VW_BREAK_PARAGRAPH, 0, 1);
      }
    }
  });
  auto paragraphs = doc.Named("openParagraph");
  ASSERT_EQ(paragraphs.size(), 3u * kLooks);
  for (std::size_t n = 0; n < paragraphs.size(); ++n) {
    // Each round sends kLooks paragraphs, so the remainder is the i that made this one: n = 18
    // gives 5.
    const int i = static_cast<int>(n % kLooks);
    const librevenge::RVNGPropertyList& props = paragraphs[n].props;
    EXPECT_DOUBLE_EQ(Num(props, "fo:margin-left"), 0.1 * i) << n;
    EXPECT_EQ(Prop(props, "fo:break-before"), i == 5 ? "page" : "") << n;
    const librevenge::RVNGPropertyListVector* stops = props.child("style:tab-stops");
    ASSERT_NE(stops, nullptr) << n;
    ASSERT_EQ(stops->count(), 1u) << n;
    // Counted from 1440, the left margin in force without a Margins call, and not from the
    // paragraph's indent: i = 2 gives (2880 - 1440) / 1440 = 1.0 although margin-left is 0.2.
    EXPECT_DOUBLE_EQ(Num((*stops)[0], "style:position"), 0.5 * (i % 3)) << n;
  }
}

TEST(DocumentBuilder, TabStopsRelativeToTheLeftMargin) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    b.Margins(1440, 10080);
    b.TabsBegin();
    b.Tab(TabStopRecord{1, 0, 0, {0, 0}, 720});  // left of the margin: dropped
    b.Tab(TabStopRecord{1, 0, 0, {0, 0}, 2160});
    // Type 4 is expected as a "char" stop that aligns on the second field, here the full stop, at
    // (4320 - 1440) / 1440 = 2.0.
    b.Tab(TabStopRecord{4, '.', 0, {0, 0}, 4320});
    b.TabsEnd();
    Text(b, "a\tb");
    b.Break(VW_BREAK_PARAGRAPH, 0, 1);
  });
  const auto paragraphs = doc.Named("openParagraph");
  // The pointer leads into the property list held by paragraphs, which therefore has to outlive
  // it.
  const librevenge::RVNGPropertyListVector* stops = paragraphs[0].props.child("style:tab-stops");
  ASSERT_NE(stops, nullptr);
  ASSERT_EQ(stops->count(), 2u);
  EXPECT_DOUBLE_EQ(Num((*stops)[0], "style:position"), 0.5);
  EXPECT_EQ(Prop((*stops)[0], "style:type"), "left");
  EXPECT_DOUBLE_EQ(Num((*stops)[1], "style:position"), 2.0);
  EXPECT_EQ(Prop((*stops)[1], "style:type"), "char");
  EXPECT_EQ(Prop((*stops)[1], "style:char"), ".");
}

TEST(DocumentBuilder, UnfinishedLastParagraphIsKept) {
  RecordingDocument doc = Build([](FilterOutput& b) {
    Text(b, "closed by the end of the document");
    // No paragraph break comes first, so the end of the document has to close the open paragraph,
    // or its text would be lost.
    b.Break(VW_BREAK_DOCUMENT, 0, 0);
  });
  ASSERT_EQ(doc.Named("insertText").size(), 1u);
  EXPECT_EQ(doc.Named("openParagraph").size(), 1u);
}

}  // namespace
}  // namespace pfsconv
