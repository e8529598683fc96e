#include "formats/pdf_archive.h"

// qpdf without its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <vector>

#include "formats/xml_writer.h"
#include "platform/digests.h"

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

// The offset of the last cross-reference section, from the "startxref"
// line near the end of the file; -1 when there is none.
long long LastXrefOffset(std::FILE* pdf, long long size) {
  char tail[64] = {};
  const long long from = std::max(0LL, size - static_cast<long long>(sizeof tail) + 1);
  if (std::fseek(pdf, static_cast<long>(from), SEEK_SET) != 0) return -1;
  const std::size_t got = std::fread(tail, 1, sizeof tail - 1, pdf);
  const std::string_view text(tail, got);
  const std::size_t at = text.rfind("startxref");
  if (at == std::string_view::npos) return -1;
  return std::strtoll(tail + at + 9, nullptr, 10);
}

// What an update appends to the file: objects that replace or join its
// own, written as qpdf spells them, then their cross-reference section
// and the new trailer, which points back to the file's own.
class Update {
 public:
  Update(std::ostream& out, long long size) : out_(out), at_(size) {}

  // An object of its own number; a stream is its dictionary and `data`.
  void Object(QPDFObjectHandle object, const std::string* data = nullptr) {
    std::string text = std::to_string(object.getObjectID()) + " 0 obj\n";
    if (data != nullptr) {
      object.replaceKey("/Length",
                        QPDFObjectHandle::newInteger(static_cast<long long>(data->size())));
      text += object.unparseResolved() + "\nstream\n";
      Put(object.getObjectID(), text);
      Put(0, *data);
      Put(0, "\nendstream\nendobj\n");
    } else {
      text += object.unparseResolved() + "\nendobj\n";
      Put(object.getObjectID(), text);
    }
  }

  // The cross-reference section of the objects, a subsection for each run
  // of consecutive numbers, and the trailer.
  void Finish(QPDFObjectHandle trailer) {
    std::sort(offsets_.begin(), offsets_.end());
    const long long xref = at_;
    std::string text = "xref\n";
    for (std::size_t i = 0; i < offsets_.size();) {
      std::size_t end = i + 1;
      while (end < offsets_.size() && offsets_[end].first == offsets_[end - 1].first + 1) ++end;
      text += std::to_string(offsets_[i].first) + " " + std::to_string(end - i) + "\n";
      for (; i < end; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offsets_[i].second);
        text += entry;
      }
    }
    text += "trailer\n" + trailer.unparseResolved() + "\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
    Put(0, text);
  }

 private:
  void Put(int object, const std::string& text) {
    if (object != 0) offsets_.emplace_back(object, at_);
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    at_ += static_cast<long long>(text.size());
  }

  std::ostream& out_;
  long long at_;  // the offset in the whole file of the next byte
  std::vector<std::pair<int, long long>> offsets_;
};

// `object` as the file's object `number`, which qpdf then refers to. (qpdf's
// own way to a new number looks at every object of the file first.)
QPDFObjectHandle Numbered(QPDF& file, int number, QPDFObjectHandle object) {
  file.replaceObject(number, 0, object);
  return file.getObject(number, 0);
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
    // Cairo's file as it is, its digest the update's file identifier, so
    // that the same document gives the same bytes.
    platform::Digest digest(platform::Digest::Kind::Md5);
    long long size = 0;
    std::vector<char> block(64 << 10);
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), pdf)) > 0;) {
      digest.Update(block.data(), got);
      out.write(block.data(), static_cast<std::streamsize>(got));
      size += static_cast<long long>(got);
    }
    const long long previous = LastXrefOffset(pdf, size);
    if (std::ferror(pdf) != 0 || previous < 0) {
      error = "cannot read back the PDF that cairo wrote";
      return false;
    }

    // qpdf reads the cross-reference table, and each object only when asked.
    QPDF file;
    file.setSuppressWarnings(true);
    file.processFile("cairo's PDF", pdf, false);
    QPDFObjectHandle trailer = file.getTrailer();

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
    int next = static_cast<int>(trailer.getKey("/Size").getIntValue());
    // The same object number as cairo's dictionary, which it replaces.
    QPDFObjectHandle infoObject = trailer.getKey("/Info");
    infoObject =
        Numbered(file, infoObject.isIndirect() ? infoObject.getObjectID() : next++, fields);

    QPDFObjectHandle root = trailer.getKey("/Root");
    if (!root.isIndirect() || !root.isDictionary()) {
      error = "cairo's PDF has no catalog";
      return false;
    }
    root.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language));
    std::string profile, xmp;
    QPDFObjectHandle srgb, metadata;
    if (standard == PdfStandard::kPdfA2u) {
      std::ifstream icc(kSrgbProfile, std::ios::binary);
      profile.assign(std::istreambuf_iterator<char>(icc), {});
      if (!icc || profile.empty()) {
        error = std::string("cannot read the sRGB profile ") + kSrgbProfile +
                " that PDF/A needs (Debian icc-profiles-free; --pdf-standard none does without)";
        return false;
      }
      srgb = Numbered(file, next++, QPDFObjectHandle::parse("<< /N 3 >>"));
      QPDFObjectHandle intent = QPDFObjectHandle::parse(
          "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)"
          " /Info (sRGB IEC61966-2.1) /RegistryName (http://www.color.org) >>");
      intent.replaceKey("/DestOutputProfile", srgb);
      root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));

      xmp = XmpPacket(info);
      metadata =
          Numbered(file, next++, QPDFObjectHandle::parse("<< /Type /Metadata /Subtype /XML >>"));
      root.replaceKey("/Metadata", metadata);
    }

    Update update(out, size);
    update.Object(root);
    update.Object(infoObject);
    if (standard == PdfStandard::kPdfA2u) {
      update.Object(srgb, &profile);
      update.Object(metadata, &xmp);
    }
    const auto sum = digest.Finish();
    std::string id(reinterpret_cast<const char*>(sum.data()), digest.size());
    QPDFObjectHandle last = QPDFObjectHandle::newDictionary();
    last.replaceKey("/Size", QPDFObjectHandle::newInteger(next));
    last.replaceKey("/Root", root);
    last.replaceKey("/Info", infoObject);
    last.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));
    // The file's first identifier stays; the second is of this version.
    QPDFObjectHandle first = trailer.getKey("/ID").isArray() ? trailer.getKey("/ID").getArrayItem(0)
                                                             : QPDFObjectHandle::newString(id);
    last.replaceKey("/ID", QPDFObjectHandle::newArray({first, QPDFObjectHandle::newString(id)}));
    update.Finish(last);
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
