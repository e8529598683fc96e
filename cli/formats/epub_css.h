// The one place that turns a paragraph's format or a span's attributes into
// the CSS of the book's stylesheet.
#pragma once

#include <map>
#include <string>

#include "model/text_document.h"

namespace pfsconv {

// Declarations by property name, in the order the stylesheet lists them.
using CssDeclarations = std::map<std::string, std::string>;

// Alignment, margins, first-line indent and line height.
CssDeclarations ParagraphCss(const ParagraphFormat& format);
// Weight, style, underline and raised or lowered text.
CssDeclarations SpanCss(unsigned attrs);

}  // namespace pfsconv
