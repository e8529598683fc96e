#include "formats/pdf_archive.h"

// qpdf without its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <cctype>
#include <exception>
#include <fstream>
#include <iterator>
#include <qpdf/Pl_OStream.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "formats/xml_writer.h"

namespace pfsconv {
namespace {

// A text of the XMP as an x-default alternative, as dc:title and
// dc:description are.
std::string Alternative(const char* name, const std::string& text) {
  return std::string("   <") + name + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
         EscapeXmlText(text) + "</rdf:li></rdf:Alt></" + name + ">\n";
}

std::string Property(const char* name, const std::string& text) {
  return std::string("   <") + name + ">" + EscapeXmlText(text) + "</" + name + ">\n";
}

}  // namespace

std::string PdfDate(const std::string& iso) {
  std::string digits;
  for (char c : iso) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
  }
  if (digits.size() != 14 || iso.size() != 20 || iso.back() != 'Z') return "";
  return "D:" + digits + "Z";
}

std::string XmpPacket(const DocumentInfo& info) {
  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
      "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
      "    xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
      "   <dc:format>application/pdf</dc:format>\n";
  if (!info.title.empty()) xmp += Alternative("dc:title", info.title);
  if (!info.description.empty()) xmp += Alternative("dc:description", info.description);
  xmp += "   <dc:language><rdf:Bag><rdf:li>" + EscapeXmlText(info.language) +
         "</rdf:li></rdf:Bag></dc:language>\n";
  if (!PdfDate(info.date).empty()) {
    xmp += Property("xmp:CreateDate", info.date);
    xmp += Property("xmp:ModifyDate", info.date);
  }
  xmp += Property("xmp:CreatorTool", info.generator);
  xmp += Property("pdf:Producer", info.generator);
  xmp +=
      "   <pdfaid:part>2</pdfaid:part>\n"
      "   <pdfaid:conformance>U</pdfaid:conformance>\n"
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"r\"?>\n";
  return xmp;
}

bool WriteArchivalPdf(std::FILE* pdf, const DocumentInfo& info, PdfStandard standard,
                      std::ostream& out, std::string& error) {
  try {
    QPDF file;
    file.setSuppressWarnings(true);
    file.processFile("cairo's PDF", pdf, false);

    // The information dictionary says what the XMP says, in the same words.
    QPDFObjectHandle fields = QPDFObjectHandle::newDictionary();
    if (!info.title.empty())
      fields.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title));
    if (!info.description.empty()) {
      fields.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(info.description));
    }
    fields.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(info.generator));
    fields.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(info.generator));
    if (const std::string date = PdfDate(info.date); !date.empty()) {
      fields.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
      fields.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
    }
    file.getTrailer().replaceKey("/Info", file.makeIndirectObject(fields));

    QPDFObjectHandle root = file.getRoot();
    root.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language));
    if (standard == PdfStandard::kPdfA2u) {
      std::ifstream icc(kSrgbProfile, std::ios::binary);
      const std::string profile{std::istreambuf_iterator<char>(icc), {}};
      if (!icc || profile.empty()) {
        error = std::string("cannot read the sRGB profile ") + kSrgbProfile +
                " that PDF/A needs (Debian icc-profiles-free; --pdf-standard none does without)";
        return false;
      }
      QPDFObjectHandle srgb = QPDFObjectHandle::newStream(&file, profile);
      srgb.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
      QPDFObjectHandle intent = QPDFObjectHandle::parse(
          "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)"
          " /Info (sRGB IEC61966-2.1) /RegistryName (http://www.color.org) >>");
      intent.replaceKey("/DestOutputProfile", srgb);
      root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));

      QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&file, XmpPacket(info));
      metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
      metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
      root.replaceKey("/Metadata", metadata);
    }

    Pl_OStream stream("pdf", out);
    QPDFWriter writer(file);
    writer.setOutputPipeline(&stream);
    // Cairo's streams are already compressed, and the XMP stays readable.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setDeterministicID(true);
    writer.write();
    if (!out) {
      error = "cannot write the PDF";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    error = std::string("cannot finish the PDF: ") + e.what();
    return false;
  }
}

}  // namespace pfsconv
