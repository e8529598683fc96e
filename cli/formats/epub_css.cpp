// Paragraph formats and span attributes as CSS declarations.
#include "formats/epub_css.h"

#include "formats/measure.h"

namespace pfsconv {

CssDeclarations ParagraphCss(const ParagraphFormat& f) {
  CssDeclarations css;
  css["text-align"] = f.align == Align::kRight     ? "right"
                      : f.align == Align::kCenter  ? "center"
                      : f.align == Align::kJustify ? "justify"
                                                   : "left";
  // Top, right, bottom and left.
  css["margin"] = " 0px " + (f.marginRight > 0 ? Inches(InchesOf(f.marginRight)) : "0px") +
                  " 0px " + Inches(InchesOf(f.marginLeft));
  css["text-indent"] = Inches(InchesOf(f.indent));
  // A line height of 100 % is the default and left out.
  const double lineHeight = f.lineHeight();
  if (lineHeight < 0.999 || lineHeight > 1.001) css["line-height"] = Percent(lineHeight);
  return css;
}

CssDeclarations SpanCss(unsigned attrs) {
  CssDeclarations css;
  if (attrs & kBold) css["font-weight"] = "bold";
  if (attrs & kItalic) css["font-style"] = "italic";
  if (attrs & kUnderline) css["text-decoration"] = " underline";
  // Raised or lowered by a third of the font, at 58 % of its size.
  if (attrs & (kSuper | kSub)) {
    css["vertical-align"] = "baseline";
    css["position"] = "relative";
    css["top"] = (attrs & kSuper) ? "-0.33em" : "0.33em";
    css["font-size"] = "0.58em";
  }
  return css;
}

}  // namespace pfsconv
