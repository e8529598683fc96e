// Escaping and writing XML elements and text.
#include "formats/xml_writer.h"

#include <cstring>

#include "identify/utf8.h"

namespace pfsconv {
namespace {

// Whether text[pos] ('&') begins a well-formed entity or character reference.
bool IsReference(std::string_view text, size_t pos) {
  size_t end = text.find(';', pos);
  // The name may have at most nine characters, enough for #x10FFFF. An ampersand followed at once
  // by a semicolon is no reference.
  if (end == std::string_view::npos || end == pos + 1 || end - pos > 10) return false;
  std::string_view name = text.substr(pos + 1, end - pos - 1);
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
    return true;
  }
  if (name[0] != '#' || name.size() < 2) return false;
  bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  for (char c : digits) {
    bool ok = hex ? std::strchr("0123456789abcdefABCDEF", c) != nullptr : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// Whether c stands for itself in XML text and attribute values; a byte
// from 0x80 up does when it is part of a character XML allows.
bool IsPlain(unsigned char c) {
  switch (c) {
    case '&':
    case '<':
    case '>':
    case '"':
    case '\'':
      return false;
    default:
      return (c >= 0x20 && c < 0x80) || c == '\t' || c == '\n' || c == '\r';
  }
}

// Appends text to out escaped, the runs that need nothing in one go; what
// is not well-formed UTF-8, or no character XML allows, becomes U+FFFD.
void AppendEscaped(std::string& out, std::string_view text, bool keep_references) {
  std::size_t plain = 0;  // start of the run not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsPlain(c)) continue;
    if (c >= 0x80) {
      if (const std::size_t size = XmlCharacterAt(text, i); size != 0) {
        i += size - 1;
        continue;
      }
    }
    out.append(text, plain, i - plain);
    switch (c) {
      case '&':
        out += keep_references && IsReference(text, i) ? "&" : "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += kReplacementCharacter;
        if (c >= 0x80) i += Utf8StepAt(text, i).size - 1;
    }
    plain = i + 1;
  }
  out.append(text, plain, std::string_view::npos);
}

std::string Escape(std::string_view text, bool keep_references) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, keep_references);
  return out;
}

}  // namespace

std::string EscapeXmlText(std::string_view text) { return Escape(text, false); }

std::string EscapeXmlAttribute(std::string_view value) { return Escape(value, true); }

void XmlWriter::Declaration() { xml_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

void XmlWriter::Start(std::string_view tag) {
  EndStartTag();
  xml_ += '<';
  xml_ += tag;
  startTagOpen_ = true;
}

void XmlWriter::Close(const char* name) {
  if (startTagOpen_) {
    xml_ += "/>";
    startTagOpen_ = false;
    return;
  }
  xml_ += "</";
  xml_ += name;
  xml_ += '>';
}

void XmlWriter::Text(std::string_view text) {
  // Returns before the start tag is ended, so an element given only empty text still closes as
  // <p/>. Raw has no such check and would give <p></p>.
  if (text.empty()) return;
  EndStartTag();
  AppendEscaped(xml_, text, false);
}

void XmlWriter::Raw(std::string_view xml) {
  EndStartTag();
  xml_ += xml;
}

void XmlWriter::EndStartTag() {
  if (startTagOpen_) {
    xml_ += '>';
    startTagOpen_ = false;
  }
}

}  // namespace pfsconv
