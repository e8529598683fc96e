// The CSS that a paragraph's or a span's properties come to in the book's
// stylesheet.
#pragma once

#include <librevenge/librevenge.h>

#include <map>
#include <string>

namespace pfsconv {

// Declarations by property name, in the order the stylesheet lists them.
using CssDeclarations = std::map<std::string, std::string>;

// Alignment, margins, first-line indent, line height, background and borders.
CssDeclarations ParagraphCss(const librevenge::RVNGPropertyList& props);
// Colour, font, weight, style, decorations and raised or lowered text.
CssDeclarations SpanCss(const librevenge::RVNGPropertyList& props);

}  // namespace pfsconv
