// The printed page as PDF: the rows of the page model that --layout text
// writes, each character at its column of a tenth of an inch and each row a
// sixth of an inch below the last, in a monospaced face that fontconfig
// finds (a face that has the character where the first has not), bold,
// italic, underlined, raised and lowered as marked; a note's columns left
// blank, the note a text annotation there. Cairo draws the pages and embeds
// the fonts as subsets; pdf_archive adds the notes and what PDF/A wants.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/pdf_archive.h"
#include "formats/printed_page.h"
#include "formats/sinks.h"
#include "model/paragraph.h"

namespace pfsconv {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kColumn = kPointsPerInch / kColumnsPerInch;
constexpr double kRow = kPointsPerInch / kRowsPerInch;
constexpr double kSize = 12;         // points, as the page was typed
constexpr double kBaseline = 9.5;    // below the top of the row
constexpr double kRaisedSize = 8.5;  // a superscript's or subscript's
constexpr double kRaise = 3.5;       // a superscript above the baseline
constexpr double kLower = 2;         // a subscript below it
constexpr const char* kFamilies[] = {"Liberation Mono", "DejaVu Sans Mono"};

// The code point of the UTF-8 character at the start of `text`.
char32_t CodePoint(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80 || text.size() < 2) return lead;
  if (lead < 0xE0) return (lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
  if (lead < 0xF0 || text.size() < 4) {
    return text.size() < 3 ? U'?'
                           : (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
  }
  return (lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
         (byte(3) & 0x3Fu);
}

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

// The faces of one style, the monospaced families first and then what
// fontconfig would put in their place, each with the characters it has.
class FaceChoice {
 public:
  FaceChoice(bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    for (const char* family : kFamilies) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    set_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    pattern_ = pattern;
    faces_.resize(set_ == nullptr ? 0 : static_cast<std::size_t>(set_->nfont));
  }
  ~FaceChoice() {
    for (cairo_font_face_t* face : faces_) {
      if (face != nullptr) cairo_font_face_destroy(face);
    }
    if (set_ != nullptr) FcFontSetDestroy(set_);
    FcPatternDestroy(pattern_);
  }
  FaceChoice(const FaceChoice&) = delete;
  FaceChoice& operator=(const FaceChoice&) = delete;

  bool empty() const { return faces_.empty(); }

  // The first face that has `c`, the first of all when none has it.
  std::size_t For(char32_t c) const {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      FcCharSet* has = nullptr;
      if (FcPatternGetCharSet(set_->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
          FcCharSetHasChar(has, c)) {
        return i;
      }
    }
    return 0;
  }

  cairo_font_face_t* Face(std::size_t i) {
    if (faces_[i] == nullptr) {
      FcPattern* font = FcFontRenderPrepare(nullptr, pattern_, set_->fonts[i]);
      faces_[i] = cairo_ft_font_face_create_for_pattern(font);
      FcPatternDestroy(font);
    }
    return faces_[i];
  }

 private:
  FcPattern* pattern_;
  FcFontSet* set_;
  std::vector<cairo_font_face_t*> faces_;
};

class PdfSink : public Sink, TextDocument, PrintedPages {
 public:
  explicit PdfSink(PdfStandard standard) : standard_(standard) {}
  ~PdfSink() override {
    if (cairo_ != nullptr) cairo_destroy(cairo_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (file_ != nullptr) std::fclose(file_);
  }

  TextDocument& document() override { return *this; }

  bool finish(std::ostream& out, std::string& error) override {
    if (surface_ == nullptr) Begin(info_, PageLayout{});  // never begun: no document
    cairo_destroy(cairo_);
    cairo_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    if (!error_.empty() || status != CAIRO_STATUS_SUCCESS) {
      error = !error_.empty()
                  ? error_
                  : std::string("cannot draw the PDF: ") + cairo_status_to_string(status);
      return false;
    }
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
      error = "cannot read back the PDF's scratch file";
      return false;
    }
    return WriteArchivalPdf(file_, info_, standard_, notes_, out, error);
  }

 private:
  void Begin(const DocumentInfo& info, const PageLayout& page) override {
    info_ = info;
    page_ = page;
    file_ = std::tmpfile();
    if (file_ == nullptr) error_ = "cannot make a scratch file for the PDF";
    surface_ = cairo_pdf_surface_create_for_stream(Write, this, page.width * kPointsPerInch,
                                                   page.height * kPointsPerInch);
    cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_5);
    // No date of the clock in cairo's own information, which the archive's
    // replaces: the same document gives the same bytes.
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_ = cairo_create(surface_);
    if (styles_[0].empty()) error_ = "fontconfig finds no monospaced face for the PDF";
    layout_->Begin(info, page);
  }
  void Region(RegionKind kind, std::span<const RegionParagraph> paragraphs) override {
    layout_->Region(kind, paragraphs);
  }
  void Paragraph(const ParagraphFormat& format, bool breakBefore,
                 std::span<const Run> runs) override {
    layout_->Paragraph(format, breakBefore, runs);
  }
  void End() override { layout_->End(); }

  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PdfSink*>(self);
    if (sink->file_ == nullptr || std::fwrite(data, 1, length, sink->file_) != length) {
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void Page(std::span<const PrintedLine> rows) override {
    if (!error_.empty()) return;
    const double left = page_.marginLeft * kPointsPerInch;
    const double top = page_.marginTop * kPointsPerInch;
    underlines_.clear();
    for (Group& group : groups_) group.glyphs.clear(), group.clusters.clear(), group.text.clear();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      PlaceRow(rows[r], left, top + static_cast<double>(r) * kRow + kBaseline);
    }
    noteOpen_ = false;  // a note ends with its page
    // The page's glyphs a group at a time, each shown with its text for
    // extraction: cairo's cost is more by the call than by the glyph.
    for (const Group& group : groups_) {
      if (group.glyphs.empty()) continue;
      cairo_set_font_face(cairo_, styles_[group.style].Face(group.face));
      // A raised or lowered character is smaller but as wide as the rest,
      // so that it stays in its column and in its word.
      cairo_matrix_t size;
      cairo_matrix_init_scale(&size, kSize, group.shift != 0 ? kRaisedSize : kSize);
      cairo_set_font_matrix(cairo_, &size);
      cairo_show_text_glyphs(cairo_, group.text.data(), static_cast<int>(group.text.size()),
                             group.glyphs.data(), static_cast<int>(group.glyphs.size()),
                             group.clusters.data(), static_cast<int>(group.clusters.size()),
                             cairo_text_cluster_flags_t{});
    }
    // The underlines after the text, as one path: a rectangle for each run
    // of underlined columns, which keeps the text in one text object and
    // the page's content small.
    for (const Underline& line : underlines_) {
      cairo_rectangle(cairo_, line.x, line.y, line.width, 0.6);
    }
    if (!underlines_.empty()) cairo_fill(cairo_);
    cairo_show_page(cairo_);
    ++pages_;
  }

  // The marks of each column of a row: a space between two marked
  // characters is underlined if both are.
  void MarkColumns(const PrintedLine& row) {
    columns_.clear();
    std::size_t mark = 0;
    for (std::size_t at = 0; at < row.text.size(); at += CharacterLength(row.text, at)) {
      const bool space = row.text[at] == ' ';
      const unsigned marked = space ? 0u
                              : mark < row.marks.size()
                                  ? static_cast<unsigned char>(row.marks[mark])
                                  : 0u;
      if (!space) ++mark;
      columns_.push_back({at, CharacterLength(row.text, at), marked, space});
    }
    // The marks of the last character before each space, then, from the
    // end, of the first after it: a pass each way, for a row of any width.
    marksBefore_.resize(columns_.size());
    unsigned before = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (!columns_[i].space) before = columns_[i].marks;
      marksBefore_[i] = before;
    }
    unsigned after = 0;
    for (std::size_t i = columns_.size(); i-- > 0;) {
      if (!columns_[i].space) {
        after = columns_[i].marks;
      } else if ((marksBefore_[i] & after & kUnderline) != 0) {
        columns_[i].marks = kUnderline;
      }
    }
  }

  // A character of a note, which is no text of the page but an annotation
  // at the note's place, its text without the brackets around it.
  void Note(std::string_view text, double x, double baseline) {
    if (!noteOpen_) {
      if (text == " ") return;
      notes_.push_back({pages_, x, page_.height * kPointsPerInch - baseline, ""});
      noteOpen_ = true;
      if (text == "[") return;
    }
    if (text == "]") {
      noteOpen_ = false;
      return;
    }
    std::string& note = notes_.back().text;
    if (text != " " || (!note.empty() && note.back() != ' ')) note += text;  // spaces as one
  }

  // A row's characters into the page's groups of the same face and size,
  // each glyph at its own column so that no advance of the face moves the
  // next one off the grid, and its underlines.
  void PlaceRow(const PrintedLine& row, double left, double baseline) {
    MarkColumns(row);
    bool underlining = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      const double x = left + static_cast<double>(i) * kColumn;
      if ((column.marks & kUnderline) == 0) {
        underlining = false;
      } else if (underlining) {
        underlines_.back().width += kColumn;
      } else {
        underlines_.push_back({x, baseline + 1.6, kColumn});
        underlining = true;
      }
      const std::string_view text = std::string_view(row.text).substr(column.at, column.length);
      if ((column.marks & kNoteMark) != 0 || (column.space && noteOpen_)) {
        Note(text, x, baseline);
        continue;
      }
      if (column.space) continue;
      const unsigned style =
          ((column.marks & kBold) != 0 ? 1u : 0u) | ((column.marks & kItalic) != 0 ? 2u : 0u);
      const unsigned shift = (column.marks & kSuper) != 0 ? 1u
                             : (column.marks & kSub) != 0 ? 2u
                                                          : 0u;
      const Glyph glyph = GlyphOf(style, CodePoint(text), text);
      Group& group = GroupOf(style, glyph.face, shift);
      const double y = baseline - (shift == 1 ? kRaise : 0) + (shift == 2 ? kLower : 0);
      group.glyphs.push_back({glyph.index, x, y});
      group.clusters.push_back({static_cast<int>(text.size()), 1});
      group.text += text;
    }
    if (noteOpen_) Note(" ", left, baseline);  // a note that goes on is a word more
  }

  struct Glyph {
    std::size_t face;
    unsigned long index;
  };

  // The face of a style that has `c` and its glyph there, found once.
  Glyph GlyphOf(unsigned style, char32_t c, std::string_view text) {
    const auto [at, added] = glyphs_[style].try_emplace(c, Glyph{0, 0});
    if (!added) return at->second;
    FaceChoice& choice = styles_[style];
    const std::size_t face = choice.For(c);
    cairo_set_font_face(cairo_, choice.Face(face));
    cairo_set_font_size(cairo_, kSize);
    cairo_glyph_t* found = nullptr;
    int count = 0;
    text_.assign(text);
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cairo_), 0, 0, text_.c_str(),
                                         static_cast<int>(text_.size()), &found, &count, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0) {
      at->second = {face, found[0].index};
    }
    cairo_glyph_free(found);
    return at->second;
  }

  struct Group {
    unsigned style;
    std::size_t face;
    unsigned shift;  // 0, 1 raised, 2 lowered
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
  };

  Group& GroupOf(unsigned style, std::size_t face, unsigned shift) {
    for (Group& group : groups_) {
      if (group.style == style && group.face == face && group.shift == shift) return group;
    }
    return groups_.emplace_back(Group{style, face, shift, {}, {}, {}});
  }

  struct Underline {
    double x, y, width;
  };

  struct Column {
    std::size_t at, length;  // of its character in the row's text
    unsigned marks;
    bool space;
  };

  PdfStandard standard_;
  DocumentInfo info_;
  PageLayout page_;
  std::unique_ptr<TextDocument> layout_ = MakePageLayout(*this);
  std::array<FaceChoice, 4> styles_{FaceChoice(false, false), FaceChoice(true, false),
                                    FaceChoice(false, true), FaceChoice(true, true)};
  std::FILE* file_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cairo_ = nullptr;
  std::vector<Column> columns_;
  std::vector<unsigned> marksBefore_;                          // of the row's columns, reused
  std::vector<Underline> underlines_;                          // of the page being drawn
  std::array<std::unordered_map<char32_t, Glyph>, 4> glyphs_;  // of each style
  std::vector<Group> groups_;  // of the page being drawn, kept for their buffers
  std::string text_, error_;
  std::vector<PdfNote> notes_;  // of the pages drawn
  bool noteOpen_ = false;       // the last note goes on
  std::size_t pages_ = 0;       // drawn
};

}  // namespace

std::unique_ptr<Sink> MakePdfSink(const SinkSettings& /*settings*/) {
  return std::make_unique<PdfSink>(PdfStandard::kPdfA2u);
}

std::unique_ptr<Sink> MakePlainPdfSink(const SinkSettings& /*settings*/) {
  return std::make_unique<PdfSink>(PdfStandard::kNone);
}

}  // namespace pfsconv
