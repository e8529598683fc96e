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

// Bytes [at, at + n) of the file, fewer at its end.
std::string ReadAt(std::FILE* pdf, long long at, std::size_t n) {
  std::string text(n, '\0');
  if (at < 0 || std::fseek(pdf, static_cast<long>(at), SEEK_SET) != 0) return "";
  text.resize(std::fread(text.data(), 1, n, pdf));
  return text;
}

// What the update needs of cairo's file: where its cross-references
// begin, its trailer and its catalog's text.
struct Revision {
  long long xref = -1;
  QPDFObjectHandle trailer;
  int root = 0, info = 0;
  std::string catalog;  // the dictionary, "<< ... >>"
};

// The offset of object `number` from the classic cross-reference table at
// `at`, a subsection at a time; -1 when the table has no such entry.
long long OffsetOf(std::FILE* pdf, long long at, int number) {
  const std::string head = ReadAt(pdf, at, 4);
  if (head != "xref") return -1;
  at += 4;
  for (;;) {
    const std::string line = ReadAt(pdf, at, 64);
    char* end = nullptr;
    const long long first = std::strtoll(line.c_str(), &end, 10);
    const long long count = std::strtoll(end, &end, 10);
    if (end == line.c_str() || count <= 0) return -1;  // "trailer": not there
    std::size_t entries = static_cast<std::size_t>(end - line.c_str());
    while (entries < line.size() && (line[entries] == ' ' || line[entries] == '\r')) ++entries;
    if (entries >= line.size() || line[entries] != '\n') return -1;
    at += static_cast<long long>(entries) + 1;
    if (number >= first && number < first + count) {
      const std::string entry = ReadAt(pdf, at + 20 * (number - first), 20);
      return entry.size() == 20 && entry[17] == 'n' ? std::strtoll(entry.c_str(), nullptr, 10) : -1;
    }
    at += 20 * count;
  }
}

// The dictionary "<< ... >>" of object `number` as the file has it, from
// the classic cross-reference table at `xref`; empty when it is not there.
std::string ObjectText(std::FILE* pdf, long long xref, int number) {
  const long long at = OffsetOf(pdf, xref, number);
  if (at < 0) return "";
  std::string object;
  std::size_t end = std::string::npos;
  while (end == std::string::npos) {  // a page tree's object grows with the pages
    const std::string more = ReadAt(pdf, at + static_cast<long long>(object.size()), 64 << 10);
    if (more.empty()) return "";
    object += more;
    end = object.find("endobj");
  }
  const std::string head = std::to_string(number) + " 0 obj";
  const std::size_t open = object.find("<<"), close = object.rfind(">>", end);
  if (object.rfind(head, 0) != 0 || open == std::string::npos || close == std::string::npos ||
      close < open) {
    return "";
  }
  return object.substr(open, close + 2 - open);
}

// The last revision read from the file's end and the one entry of its
// cross-reference table that gives the catalog: qpdf would read every
// entry, some 80 bytes of memory an object, and a million pages are four
// million objects. False for a file unlike cairo's own (a cross-reference
// stream, a catalog that already has what the update adds).
bool ReadRevision(std::FILE* pdf, long long size, QPDF& context, Revision& revision) {
  const long long from = std::max(0LL, size - 4096);
  const std::string tail = ReadAt(pdf, from, static_cast<std::size_t>(size - from));
  const std::size_t start = tail.rfind("startxref");
  const std::size_t trailer = tail.rfind("trailer", start);
  if (start == std::string::npos || trailer == std::string::npos) return false;
  revision.xref = std::strtoll(tail.c_str() + start + 9, nullptr, 10);
  revision.trailer = QPDFObjectHandle::parse(
      &context, tail.substr(trailer + 7, start - trailer - 7), "cairo's trailer");
  revision.root = revision.trailer.getKey("/Root").getObjectID();
  revision.info = revision.trailer.getKey("/Info").getObjectID();
  revision.catalog = ObjectText(pdf, revision.xref, revision.root);
  if (revision.catalog.empty()) return false;
  for (const char* key : {"/Lang", "/Metadata", "/OutputIntents"}) {
    if (revision.catalog.find(key) != std::string::npos) return false;
  }
  return true;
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

  // Object `number` as `text`, already written out.
  void Text(int number, const std::string& text) {
    Put(number, std::to_string(number) + " 0 obj\n" + text + "\nendobj\n");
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

// The pages that have notes, in their order: each page's object number
// and dictionary. Cairo's page tree is one level, its pages the kids of
// its root; a file read whole by qpdf has them from qpdf.
bool NotedPages(std::FILE* pdf, const Revision& revision, QPDF& context, QPDF* whole,
                const std::vector<PdfNote>& notes, std::vector<std::pair<int, std::string>>& pages,
                std::string& error) {
  QPDFObjectHandle kids;
  if (whole == nullptr) {
    QPDFObjectHandle catalog = QPDFObjectHandle::parse(&context, revision.catalog);
    const std::string text = ObjectText(pdf, revision.xref, catalog.getKey("/Pages").getObjectID());
    QPDFObjectHandle tree =
        text.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::parse(&context, text);
    kids = tree.isDictionary() ? tree.getKey("/Kids") : QPDFObjectHandle::newNull();
    if (!kids.isArray() || tree.getKey("/Count").getIntValue() != kids.getArrayNItems()) {
      error = "cannot find the pages of cairo's PDF for its notes";
      return false;
    }
  }
  const std::vector<QPDFObjectHandle> all =
      whole != nullptr ? whole->getAllPages() : std::vector<QPDFObjectHandle>{};
  for (std::size_t n = 0; n < notes.size(); ++n) {
    if (n > 0 && notes[n].page == notes[n - 1].page) continue;
    int number = 0;
    std::string text;
    if (whole == nullptr) {
      number = kids.getArrayItem(static_cast<int>(notes[n].page)).getObjectID();
      text = ObjectText(pdf, revision.xref, number);
    } else {
      if (notes[n].page < all.size()) {
        QPDFObjectHandle page = all[notes[n].page];
        number = page.getObjectID();
        text = page.unparseResolved();
      }
    }
    if (number == 0 || text.size() < 4 || text.find("/Annots") != std::string::npos) {
      error = "cannot add the notes to page " + std::to_string(notes[n].page + 1) + " of the PDF";
      return false;
    }
    pages.emplace_back(number, std::move(text));
  }
  return true;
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
                      const std::vector<PdfNote>& notes, std::ostream& out, std::string& error) {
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
    if (std::ferror(pdf) != 0) {
      error = "cannot read back the PDF that cairo wrote";
      return false;
    }

    // The objects of the update, in a document of their own; a file unlike
    // cairo's classic one is read whole by qpdf instead.
    QPDF context;
    context.emptyPDF();
    QPDF whole;
    QPDF* file = &context;
    Revision revision;
    if (!ReadRevision(pdf, size, context, revision)) {
      whole.setSuppressWarnings(true);
      whole.processFile("cairo's PDF", pdf, false);
      file = &whole;
      revision.trailer = whole.getTrailer();
      revision.root = revision.trailer.getKey("/Root").getObjectID();
      revision.info = revision.trailer.getKey("/Info").getObjectID();
      QPDFObjectHandle root = whole.getRoot();
      for (const char* key : {"/Lang", "/Metadata", "/OutputIntents"}) root.removeKey(key);
      revision.catalog = root.unparseResolved();
    }
    if (revision.xref < 0) {
      const std::string tail = ReadAt(pdf, std::max(0LL, size - 64), 64);
      const std::size_t at = tail.rfind("startxref");
      if (at != std::string::npos) revision.xref = std::strtoll(tail.c_str() + at + 9, nullptr, 10);
    }
    if (revision.root == 0 || revision.xref < 0) {
      error = "cannot read back the PDF that cairo wrote";
      return false;
    }
    int next = static_cast<int>(revision.trailer.getKey("/Size").getIntValue());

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
    // The same object number as cairo's dictionary, which it replaces.
    QPDFObjectHandle infoObject =
        Numbered(*file, revision.info != 0 ? revision.info : next++, fields);

    // What the catalog gains, after what cairo put in it.
    QPDFObjectHandle added = QPDFObjectHandle::newDictionary();
    added.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language));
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
      srgb = Numbered(*file, next++, QPDFObjectHandle::parse("<< /N 3 >>"));
      QPDFObjectHandle intent = QPDFObjectHandle::parse(
          "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)"
          " /Info (sRGB IEC61966-2.1) /RegistryName (http://www.color.org) >>");
      intent.replaceKey("/DestOutputProfile", srgb);
      added.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));

      xmp = XmpPacket(info);
      metadata =
          Numbered(*file, next++, QPDFObjectHandle::parse("<< /Type /Metadata /Subtype /XML >>"));
      added.replaceKey("/Metadata", metadata);
    }
    // Both dictionaries' text: cairo's without its closing ">>", then the
    // entries qpdf writes for the new one without its opening "<<".
    std::string catalog = revision.catalog;
    catalog.resize(catalog.size() - 2);
    catalog += added.unparseResolved().substr(2);

    Update update(out, size);
    update.Text(revision.root, catalog);
    update.Object(infoObject);
    if (standard == PdfStandard::kPdfA2u) {
      update.Object(srgb, &profile);
      update.Object(metadata, &xmp);
    }
    if (!notes.empty()) {
      std::vector<std::pair<int, std::string>> pages;
      if (!NotedPages(pdf, revision, context, file == &whole ? &whole : nullptr, notes, pages,
                      error)) {
        return false;
      }
      // Each note a text annotation that prints, in the one appearance that
      // PDF/A asks of it: a yellow leaf with three lines.
      static const std::string kIcon =
          "1 0.85 0.3 rg 0 0 0 RG 0.5 w 0.25 0.25 9.5 9.5 re B 2 3 m 8 3 l 2 5 m 8 5 l 2 7 m 8 7 l "
          "S";
      QPDFObjectHandle icon =
          Numbered(*file, next++,
                   QPDFObjectHandle::parse(
                       "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << >> >>"));
      update.Object(icon, &kIcon);
      std::size_t n = 0;
      for (auto& [number, text] : pages) {
        std::string annotations;
        for (const std::size_t page = notes[n].page; n < notes.size() && notes[n].page == page;
             ++n) {
          // Print, and neither zoomed nor turned with the page, as PDF/A has
          // a text annotation.
          QPDFObjectHandle note = QPDFObjectHandle::parse(
              "<< /Type /Annot /Subtype /Text /F 28 /Name /Comment /C [1 0.85 0.3] >>");
          note.replaceKey(
              "/Rect", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(notes[n].x, 2),
                                                   QPDFObjectHandle::newReal(notes[n].y - 2, 2),
                                                   QPDFObjectHandle::newReal(notes[n].x + 10, 2),
                                                   QPDFObjectHandle::newReal(notes[n].y + 8, 2)}));
          note.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(notes[n].text));
          QPDFObjectHandle appearance = QPDFObjectHandle::newDictionary();
          appearance.replaceKey("/N", icon);
          note.replaceKey("/AP", appearance);
          note = Numbered(*file, next++, note);
          update.Object(note);
          annotations += " " + std::to_string(note.getObjectID()) + " 0 R";
        }
        text.resize(text.size() - 2);
        update.Text(number, text + " /Annots [" + annotations + " ] >>");
      }
    }
    const auto sum = digest.Finish();
    const std::string id(reinterpret_cast<const char*>(sum.data()), digest.size());
    QPDFObjectHandle last = QPDFObjectHandle::newDictionary();
    last.replaceKey("/Size", QPDFObjectHandle::newInteger(next));
    last.replaceKey("/Root", Numbered(*file, revision.root, QPDFObjectHandle::newDictionary()));
    last.replaceKey("/Info", infoObject);
    last.replaceKey("/Prev", QPDFObjectHandle::newInteger(revision.xref));
    // The file's first identifier stays; the second is of this version.
    QPDFObjectHandle ids = revision.trailer.getKey("/ID");
    QPDFObjectHandle first = ids.isArray() && ids.getArrayNItems() == 2
                                 ? ids.getArrayItem(0)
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
