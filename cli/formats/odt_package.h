// The XML streams of an OpenDocument text and the zip package made of them.
#pragma once

#include <libodfgen/libodfgen.hxx>
#include <string>

#include "formats/text_relay.h"
#include "formats/typeface.h"
#include "formats/xml_writer.h"

namespace pfsconv {

// Serialises one stream that OdtGenerator writes; libodfgen hands text over
// unescaped, so the writer escapes it. The typeface goes into the named
// default paragraph style, Standard, that every other paragraph style
// inherits from, with its font declared beside the others.
class OdfXmlStream : public OdfDocumentHandler {
 public:
  explicit OdfXmlStream(const Typeface& face) : face_(face) {}
  void startDocument() override { writer_.Declaration(); }
  void endDocument() override {}
  void startElement(const char* name, const librevenge::RVNGPropertyList& attributes) override;
  void endElement(const char* name) override { writer_.Close(name); }
  void characters(const librevenge::RVNGString& text) override { writer_.Text(text.cstr()); }

  const std::string& xml() const { return writer_.str(); }

 private:
  XmlWriter writer_;
  const Typeface& face_;
};

// Adapts the document to what ODF readers expect. Tab stops come measured
// from the page's left margin; ODF measures them from the paragraph's left
// indent. ODF collapses runs of spaces and drops leading ones, which old
// documents use to line text up; those become explicit spaces (<text:s/>).
class OdfRelay : public TextRelay {
 public:
  using TextRelay::TextRelay;
  void openParagraph(const librevenge::RVNGPropertyList& props) override;
  void insertText(const librevenge::RVNGString& text) override;
  void insertSpace() override;
  void insertTab() override;
  void insertLineBreak() override;

 private:
  bool after_word_ = false;  // the last character sent was neither a space nor a break
};

// The paragraph styles of a stream's header, footer and body take the named
// styles Header, Footer and Text Body as their parents instead of Standard
// (all three inherit the font from Standard). A style that the generator
// shares between two of them keeps the first.
std::string WithNamedParagraphStyles(std::string xml);

// Collects content.xml, styles.xml, meta.xml, settings.xml and the manifest
// from an OdtGenerator and writes the .odt package.
class OdtPackage {
 public:
  explicit OdtPackage(const Typeface& face)
      : content_(face), styles_(face), meta_(face), settings_(face), manifest_(face) {}
  // Registers the stream handlers; the package must outlive the generator.
  void Attach(OdtGenerator& generator);
  // After endDocument: the zip bytes, "mimetype" first and stored.
  bool Write(std::string& bytes, std::string& error) const;

 private:
  OdfXmlStream content_, styles_, meta_, settings_, manifest_;
};

}  // namespace pfsconv
