// What an archive's PDF carries beyond what cairo writes: the document
// information from the document itself and, for PDF/A-2u, the XMP metadata
// that repeats it and the sRGB output intent, and the document's notes as
// text annotations. They follow cairo's file as an update of it (the
// catalog, the information and the noted pages replaced, the new objects
// added), written with qpdf's objects, its ID the digest of cairo's
// bytes so that the same document gives the same bytes.
#pragma once
// Its source compiles as C++17 where clang builds it: qpdf 11.3's JSON.hh,
// which every qpdf header brings, does not compile in clang's C++20 (a
// vector of a class not yet complete, whose destructor is constexpr there).

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "model/document_info.h"

namespace pfsconv {

enum class PdfStandard { kPdfA2u, kNone };

// Where Debian's icc-profiles-free puts the sRGB profile.
inline constexpr const char* kSrgbProfile = "/usr/share/color/icc/sRGB.icc";

// The PDF date of an ISO 8601 UTC time "2027-01-02T10:20:30Z":
// "D:20270102102030Z"; empty when it is not one.
std::string PdfDate(const std::string& iso);

// The XMP packet of the document, for PDF/A-2u.
std::string XmpPacket(const DocumentInfo& info);

// A note of the document, which the PDF shows as a text annotation: its
// page (from 0), its place in points from the page's bottom left, its text.
struct PdfNote {
  std::size_t page;
  double x, y;
  std::string text;
};

// Cairo's PDF in `pdf` (read from its start) copied to `out` and followed
// by the update with the document's information, its notes and the rest
// of `standard`; false with a message.
bool WriteArchivalPdf(std::FILE* pdf, const DocumentInfo& info, PdfStandard standard,
                      const std::vector<PdfNote>& notes, std::ostream& out, std::string& error);

}  // namespace pfsconv
