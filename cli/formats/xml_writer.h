// A small XML serialiser for the OpenDocument and EPUB writers.
#pragma once

#include <string>
#include <string_view>

#include "identify/utf8.h"

namespace pfsconv {

// Text content: &, <, >, quotes escaped; characters XML forbids, and bytes
// that are not well-formed UTF-8, become U+FFFD, so that no text given makes
// the document malformed.
std::string EscapeXmlText(std::string_view text);
// An attribute value. Entity references already in it are kept, since the
// generators escape some attribute values themselves and not others.
std::string EscapeXmlAttribute(std::string_view value);

// The size of the character XML allows at text[at] (from 0x80 up: a
// well-formed UTF-8 sequence, but U+FFFE and U+FFFF), 0 when there is none.
inline std::size_t XmlCharacterAt(std::string_view text, std::size_t at) {
  const Utf8Step step = Utf8StepAt(text, at);
  if (!step.wellFormed) return 0;
  if (step.size == 3 && text[at] == '\xEF' && text[at + 1] == '\xBF' &&
      static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
    return 0;
  }
  return step.size;
}

class XmlWriter {
 public:
  void Declaration();
  // A start tag already in XML form, `<` and `>` left out (`text:p a="b"`),
  // for an element that Close ends.
  void Start(std::string_view tag);
  void Close(const char* name);
  void Text(std::string_view text);
  // Raw bytes, already in XML form.
  void Raw(std::string_view xml);

  const std::string& str() const { return xml_; }
  std::string& str() { return xml_; }

 private:
  void EndStartTag();

  std::string xml_;
  bool startTagOpen_ = false;
};

}  // namespace pfsconv
