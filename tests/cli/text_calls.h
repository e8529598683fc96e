// Every RVNGTextInterface method, by signature, for classes that record or
// forward the whole interface: P(name) takes a property list, V(name) nothing,
// S(name) a string.
#pragma once

// clang-format off
#define PFSCONV_TEXT_CALLS(P, V, S)                                                            \
  P(setDocumentMetaData) P(startDocument) V(endDocument) P(definePageStyle)                    \
  P(defineEmbeddedFont) P(openPageSpan) V(closePageSpan) P(openHeader) V(closeHeader)          \
  P(openFooter) V(closeFooter) P(defineParagraphStyle) P(openParagraph) V(closeParagraph)      \
  P(defineCharacterStyle) P(openSpan) V(closeSpan) P(openLink) V(closeLink)                    \
  P(defineSectionStyle) P(openSection) V(closeSection) V(insertTab) V(insertSpace)             \
  S(insertText) V(insertLineBreak) P(insertField) P(openOrderedListLevel)                      \
  P(openUnorderedListLevel) V(closeOrderedListLevel) V(closeUnorderedListLevel)                \
  P(openListElement) V(closeListElement) P(openFootnote) V(closeFootnote) P(openEndnote)       \
  V(closeEndnote) P(openComment) V(closeComment) P(openTextBox) V(closeTextBox) P(openTable)   \
  P(openTableRow) V(closeTableRow) P(openTableCell) V(closeTableCell)                          \
  P(insertCoveredTableCell) V(closeTable) P(openFrame) V(closeFrame) P(insertBinaryObject)     \
  P(insertEquation) P(openGroup) V(closeGroup) P(defineGraphicStyle) P(drawRectangle)          \
  P(drawEllipse) P(drawPolygon) P(drawPolyline) P(drawPath) P(drawConnector)
// clang-format on
