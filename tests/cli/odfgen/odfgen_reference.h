// The OpenDocument writers pfsconv had before it wrote ODF itself: libodfgen's
// OdtGenerator behind the relay and the stream serialiser that adapted its
// output. Kept for the importer's test, which reads every example through
// libpfsrvng into libodfgen, and for the benchmark's baseline.
#pragma once

#include <functional>
#include <libodfgen/libodfgen.hxx>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "formats/typeface.h"
#include "formats/xml_writer.h"
#include "formats/zip_writer.h"
#include "odfgen/text_relay.h"

namespace pfsconv {

// Serialises one stream that OdtGenerator writes, handing the XML to
// `output` in pieces as it comes; libodfgen hands text over unescaped, so the
// writer escapes it. The typeface goes into the named default paragraph style,
// Standard, that every other paragraph style inherits from, with its font
// declared beside the others.
//
// The paragraph styles of the header, footer and body take the named styles
// Header, Footer and Text Body as their parents instead of Standard (all
// three inherit the font from Standard); a style that the generator shares
// between header and footer keeps Header. The automatic styles come before
// the regions that use them, so they are held back (with the master pages,
// which hold the header and footer) until the body starts or the stream ends:
// what is held grows with the number of styles, not with the text.
class OdfXmlStream : public OdfDocumentHandler {
 public:
  using Output = std::function<void(std::string_view)>;
  OdfXmlStream(const Typeface& face, Output output) : face_(face), output_(std::move(output)) {}
  void startDocument() override { writer_.Declaration(); }
  void endDocument() override;
  void startElement(const char* name, const librevenge::RVNGPropertyList& attributes) override;
  void endElement(const char* name) override;
  void characters(const librevenge::RVNGString& text) override;

 private:
  void Pass(bool all = false);
  void ReleaseStyles(bool bodyFollows);

  XmlWriter writer_;
  const Typeface& face_;
  Output output_;
  bool holding_ = false;  // the automatic styles are being held back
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

// A package written from librevenge's calls.
class RvngSink {
 public:
  virtual ~RvngSink() = default;
  virtual void begin(std::ostream& /*out*/) {}
  virtual librevenge::RVNGTextInterface& document() = 0;
  virtual bool finish(std::ostream& out, std::string& error) = 0;
};

// The .odt and .fodt sinks over libodfgen, as pfsconv made them.
std::unique_ptr<RvngSink> MakeOdfgenOdtSink(const Typeface& face);
std::unique_ptr<RvngSink> MakeOdfgenFodtSink(const Typeface& face);

// The reference's bytes as ours: without the generator's name after ours,
// declaring ODF 1.2 where libodfgen declares 1.1, and with the window's font
// colour among the default paragraph style's text properties, where the
// schema has it, rather than among its paragraph properties, and with a
// blank row between the body and a page's header and footer.
std::string WithoutOdfgen(std::string xml);

}  // namespace pfsconv
