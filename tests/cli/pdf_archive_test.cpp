// The archive's update after a PDF: what qpdf reads back from the whole,
// for a file with a classic cross-reference table (as cairo writes it) and
// for one with a cross-reference stream.
#define POINTERHOLDER_TRANSITION 4
#include "formats/pdf_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <vector>

namespace pfsconv {
namespace {

// A PDF of two pages as qpdf writes it, with or without object streams.
std::string TwoPages(bool objectStreams) {
  // An empty PDF gets its own page tree here; each page and its content stream become indirect
  // objects, and addPage with false appends, so page order follows the loop.
  QPDF pdf;
  pdf.emptyPDF();
  for (int i = 0; i < 2; ++i) {
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
    page.replaceKey("/Contents", pdf.newStream("0 0 m 10 10 l S"));
    pdf.addPage(page, false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // A fixed /ID instead of one derived from time and content keeps the input bytes equal from run
  // to run.
  writer.setStaticID(true);
  // Object streams can only be indexed by a cross-reference stream, so qpdf_o_generate yields that
  // form and qpdf_o_disable the classic table.
  writer.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
  writer.write();
  // The buffer exists only once write() has run; the returned string copies its bytes.
  std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize()};
}

// Passes the PDF through a real FILE, which is what WriteArchivalPdf reads, and returns all that
// it wrote to the stream. A failure is recorded with its error text but does not stop the caller,
// which still gets whatever was written.
std::string Archived(const std::string& pdf, PdfStandard standard, const DocumentInfo& info,
                     const std::vector<PdfNote>& notes = {}) {
  std::FILE* file = std::tmpfile();
  std::fwrite(pdf.data(), 1, pdf.size(), file);
  // Back to the first byte: C also requires repositioning between writing a stream and reading it.
  std::rewind(file);
  std::ostringstream out;
  std::string error;
  EXPECT_TRUE(WriteArchivalPdf(file, info, standard, notes, out, error)) << error;
  std::fclose(file);
  return out.str();
}

// Runs four cases, both cross-reference forms with PDF/A-2u and with no standard, and lets qpdf
// parse each result as an independent reader. Notes, language, information fields and /ID are
// expected in all four; the metadata stream and output intent only for PDF/A-2u.
TEST(ArchivalPdf, AnUpdateThatQpdfReadsWithEveryPart) {
  const DocumentInfo info{"Bakery letter", "Original format: PFS: WRITE A", "2001-02-03T04:05:06Z",
                          "en-GB", "pfsconv 9.9"};
  for (const bool objectStreams : {false, true}) {
    for (const PdfStandard standard : {PdfStandard::kPdfA2u, PdfStandard::kNone}) {
      SCOPED_TRACE(std::string(objectStreams ? "object streams" : "classic table") +
                   (standard == PdfStandard::kNone ? ", plain" : ", PDF/A-2u"));
      const std::string original = TwoPages(objectStreams);
      // Page numbers count from zero: both notes name page 1, the second page. Two on one page
      // show that they share a single /Annots array.
      const std::vector<PdfNote> notes = {{1, 100, 700, "*JOIN prices*"},
                                          {1, 300, 500, "*GRAPH sales*"}};
      const std::string archived = Archived(original, standard, info, notes);
      // The original bytes first, untouched: an update only appends.
      ASSERT_GT(archived.size(), original.size());
      EXPECT_EQ(archived.substr(0, original.size()), original);
      EXPECT_EQ(Archived(original, standard, info, notes), archived);  // the same bytes again

      QPDF pdf;
      // qpdf reads from this memory without copying it and resolves objects as they are asked for,
      // so archived has to outlive pdf.
      pdf.processMemoryFile("archived", archived.data(), archived.size());
      std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
      ASSERT_EQ(pages.size(), 2u);
      // qpdf repairs a damaged cross-reference with a warning rather than failing, so a readable
      // page tree alone would not prove the appended offsets right.
      EXPECT_FALSE(pdf.anyWarnings());
      // The notes on the second page, each where it was given.
      EXPECT_FALSE(pages[0].hasKey("/Annots"));
      QPDFObjectHandle annotations = pages[1].getKey("/Annots");
      ASSERT_TRUE(annotations.isArray());
      ASSERT_EQ(annotations.getArrayNItems(), 2);
      for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle note = annotations.getArrayItem(i);
        EXPECT_EQ(note.getKey("/Subtype").getName(), "/Text");
        EXPECT_EQ(note.getKey("/Contents").getUTF8Value(), notes[i].text);
        // Item 0 of /Rect is the left edge: 100 for the first note and 300 for the second, which
        // also shows their order kept.
        EXPECT_EQ(note.getKey("/Rect").getArrayItem(0).getNumericValue(), notes[i].x);
        EXPECT_EQ(note.getKey("/F").getIntValue() & 4, 4);  // printed
        EXPECT_TRUE(note.getKey("/AP").getKey("/N").isStream());
      }
      QPDFObjectHandle root = pdf.getRoot();
      EXPECT_EQ(root.getKey("/Lang").getUTF8Value(), "en-GB");
      QPDFObjectHandle fields = pdf.getTrailer().getKey("/Info");
      EXPECT_EQ(fields.getKey("/Title").getUTF8Value(), "Bakery letter");
      EXPECT_EQ(fields.getKey("/Subject").getUTF8Value(), "Original format: PFS: WRITE A");
      EXPECT_EQ(fields.getKey("/Producer").getUTF8Value(), "pfsconv 9.9");
      // The ISO date loses its dashes, colons and T and gains the prefix D:, while the Z for UTC
      // stays.
      EXPECT_EQ(fields.getKey("/CreationDate").getUTF8Value(), "D:20010203040506Z");
      QPDFObjectHandle ids = pdf.getTrailer().getKey("/ID");
      ASSERT_TRUE(ids.isArray());
      EXPECT_EQ(ids.getArrayNItems(), 2);
      // Without a standard the XMP packet and output intent must be absent, and the remaining
      // checks would have nothing to read.
      if (standard == PdfStandard::kNone) {
        EXPECT_FALSE(root.hasKey("/Metadata"));
        EXPECT_FALSE(root.hasKey("/OutputIntents"));
        continue;
      }
      QPDFObjectHandle metadata = root.getKey("/Metadata");
      ASSERT_TRUE(metadata.isStream());
      EXPECT_EQ(metadata.getDict().getKey("/Subtype").getName(), "/XML");
      // Raw data is taken before any filter is undone, so equality with XmpPacket also shows the
      // packet stored uncompressed.
      const std::shared_ptr<Buffer> xmp = metadata.getRawStreamData();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(xmp->getBuffer()), xmp->getSize()),
                XmpPacket(info));
      QPDFObjectHandle intent = root.getKey("/OutputIntents").getArrayItem(0);
      // PDF/A-2 keeps this subtype name from part 1; the digit is not the part in use.
      EXPECT_EQ(intent.getKey("/S").getName(), "/GTS_PDFA1");
      QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
      ASSERT_TRUE(profile.isStream());
      EXPECT_EQ(profile.getDict().getKey("/N").getIntValue(), 3);
      const std::shared_ptr<Buffer> icc = profile.getRawStreamData();
      // An ICC profile carries the signature acsp at bytes 36 to 39, so the size check keeps the
      // read below inside the buffer.
      ASSERT_GT(icc->getSize(), 40u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(icc->getBuffer()) + 36, 4), "acsp");
    }
  }
}

}  // namespace
}  // namespace pfsconv
