// Paragraph and span properties as CSS declarations.
#include "formats/epub_css.h"

#include <sstream>

namespace pfsconv {
namespace {

std::string Str(const librevenge::RVNGProperty* p) { return p->getStr().cstr(); }

// A line height of 100 % is the default and left out.
bool NotOne(const librevenge::RVNGProperty* p) {
  return p != nullptr && (p->getDouble() < 0.999 || p->getDouble() > 1.001);
}

// "super 58%", "sub 58%" or "33% 58%": how far the text is raised, and its size.
void TextPosition(const std::string& value, CssDeclarations& css) {
  std::stringstream s("");
  double raised = 0;
  if (value.compare(0, 5, "super") == 0) {
    raised = 33;
    s << value.substr(5);
  } else if (value.compare(0, 3, "sub") == 0) {
    raised = -33;
    s << value.substr(3);
  } else {
    s << value;
    s >> raised;
    if (!s.good()) return;
    if (s.peek() == '%') s.get();
  }
  double percent = 0;
  s >> percent;
  if (!s.good() || percent <= 0 || percent > 100) percent = 100;
  if (raised == 0) return;
  css["vertical-align"] = "baseline";
  css["position"] = "relative";
  std::ostringstream top;
  top << (-raised / 100.) << "em";
  css["top"] = top.str();
  if (percent < 100) {
    std::ostringstream size;
    size << (percent / 100.) << "em";
    css["font-size"] = size.str();
  }
}

}  // namespace

CssDeclarations ParagraphCss(const librevenge::RVNGPropertyList& props) {
  CssDeclarations css;
  if (const librevenge::RVNGProperty* align = props["fo:text-align"]) {
    css["text-align"] = align->getStr() == "end" ? "right" : Str(align);
  }
  std::string margin;
  for (const char* side :
       {"fo:margin-top", "fo:margin-right", "fo:margin-bottom", "fo:margin-left"}) {
    const librevenge::RVNGProperty* p = props[side];
    margin += ' ' + (p != nullptr ? Str(p) : std::string("0px"));
  }
  css["margin"] = margin;
  const librevenge::RVNGProperty* indent = props["fo:text-indent"];
  if (indent != nullptr) css["text-indent"] = Str(indent);
  if (NotOne(props["fo:line-height"])) css["line-height"] = Str(props["fo:line-height"]);
  if (NotOne(props["style:line-height-at-least"])) {
    css["min-height"] = Str(props["style:line-height-at-least"]);
  }
  if (const librevenge::RVNGProperty* p = props["fo:background-color"]) {
    css["background-color"] = Str(p);
  }
  // A border beside a hanging first line needs the room it hangs into.
  const bool hanging = indent != nullptr && indent->getDouble() < 0 && Str(indent)[0] == '-';
  int i = 0;
  for (const char* border :
       {"border", "border-left", "border-top", "border-right", "border-bottom"}) {
    if (const librevenge::RVNGProperty* p = props[(std::string("fo:") + border).c_str()]) {
      css[border] = Str(p);
      if (i <= 1 && hanging) css["padding-left"] = Str(indent).substr(1);
    }
    ++i;
  }
  return css;
}

CssDeclarations SpanCss(const librevenge::RVNGPropertyList& props) {
  CssDeclarations css;
  for (const char* name : {"background-color", "color", "font-size", "font-style", "font-variant",
                           "font-weight", "letter-spacing"}) {
    if (const librevenge::RVNGProperty* p = props[(std::string("fo:") + name).c_str()]) {
      css[name] = Str(p);
    }
  }
  if (props["fo:text-shadow"] != nullptr) css["text-shadow"] = "1px 1px 1px #666666";
  if (const librevenge::RVNGProperty* p = props["fo:text-transform"])
    css["text-transform"] = Str(p);
  if (const librevenge::RVNGProperty* p = props["style:font-name"]) {
    css["font-family"] = '\'' + Str(p) + '\'';
  }
  if (props["style:text-blinking"] != nullptr) css["text-decoration"] = "blink";

  // A line style or type of "none" draws no line; any other does.
  auto drawn = [&props](const char* style, const char* type) {
    const librevenge::RVNGProperty* s = props[style];
    if (s != nullptr && s->getStr() != "none") return true;
    const librevenge::RVNGProperty* t = props[type];
    return t != nullptr && t->getStr() != "none";
  };
  std::string lines;
  if (drawn("style:text-line-through-style", "style:text-line-through-type")) {
    lines += " line-through";
  }
  if (props["style:text-overline-style"] != nullptr ||
      props["style:text-overline-type"] != nullptr) {
    lines += " overline";
  }
  if (drawn("style:text-underline-style", "style:text-underline-type")) lines += " underline";
  if (!lines.empty()) css["text-decoration"] = lines;

  if (const librevenge::RVNGProperty* p = props["style:text-position"]) TextPosition(Str(p), css);
  if (const librevenge::RVNGProperty* p = props["text:display"]) css["display"] = Str(p);
  if (const librevenge::RVNGProperty* p = props["style:font-relief"]) {
    if (p->getStr() == "embossed") css["font-effect"] = "emboss";
    if (p->getStr() == "engraved") css["font-effect"] = "engrave";
  }
  if (props["style:text-outline"] != nullptr) css["font-effect"] = "outline";
  if (const librevenge::RVNGProperty* p = props["style:text-scale"]) {
    const double scale = p->getDouble();
    const char* stretch = scale < 0.2   ? "ultra-condensed"
                          : scale < 0.4 ? "extra-condensed"
                          : scale < 0.6 ? "condensed"
                          : scale < 0.8 ? "semi-condensed"
                          : scale > 2.0 ? "ultra-expanded"
                          : scale > 1.6 ? "extra-expanded"
                          : scale > 1.4 ? "expanded"
                          : scale > 1.2 ? "semi-expanded"
                                        : nullptr;
    if (stretch != nullptr) css["font-stretch"] = stretch;
  }
  return css;
}

}  // namespace pfsconv
