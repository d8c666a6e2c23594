/*
 * Draws sheets of placed characters into a PDF that cairo writes to a ByteOutput. The constructor
 * opens the document and the four faces and measures the font; takePage then hands sheets to
 * drawPage up to the page limit and after that only counts them. finish adds a note page if sheets
 * were left out and completes the document, while abandon, also run by the destructor, shuts the
 * output first. closed_ and writeFailed_ tie these methods to the write callback: once either is
 * set, no more bytes go out.
 */
#include "host/printout/PdfPages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <vector>

#include "codepage/Cp437.h"
#include "host/printout/MonospaceFont.h"

namespace zpa {

namespace {

constexpr double POINTS_PER_UNIT = 72.0 / UNITS_PER_INCH;
// Superscript and subscript: two thirds of the size, raised or lowered.
constexpr double SCRIPT_SCALE = 2.0 / 3.0;
constexpr int SUPERSCRIPT_RISE = 18;
constexpr int SUBSCRIPT_DROP = 6;
constexpr double UNDERLINE_BELOW = 1.6;  // points under the baseline
constexpr double UNDERLINE_THICKNESS = 0.6;
constexpr std::size_t MAX_RUN = 256;

// Bit 0 is bold and bit 1 italic, the order in which the constructor fills faces. Double strike
// shares the bold face, so double-struck italic gives 1 + 2 = 3.
int faceIndex(std::uint8_t style) {
  const bool bold = (style & (glyph_style::BOLD | glyph_style::DOUBLE_STRIKE)) != 0;
  const bool italic = (style & glyph_style::ITALIC) != 0;
  return (bold ? 1 : 0) + (italic ? 2 : 0);
}

}  // namespace

struct PdfPages::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::array<cairo_font_face_t*, 4> faces{};  // regular, bold, italic, bold italic
  double advancePerPoint = 0.6;               // the font's character advance at size 1
  std::string utf8;
  std::vector<int> byteStart;

  // The stream cairo writes the document to; nothing more once the document is
  // closed or a write has failed.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* pages = static_cast<PdfPages*>(closure);
    if (pages->closed_ || pages->writeFailed_) return CAIRO_STATUS_WRITE_ERROR;
    // A failed write is remembered, so later chunks are refused without touching the output again.
    if (!pages->out_.write({data, length})) pages->writeFailed_ = true;
    return pages->writeFailed_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }

  ~Cairo() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    for (auto* face : faces)
      if (face) cairo_font_face_destroy(face);
  }
};

PdfPages::PdfPages(Paper paper, ByteOutput& out, std::string_view title, int maxPages)
    : out_(out), maxPages_(maxPages), cairo_(std::make_unique<Cairo>()) {
  const PaperSize size = paperSize(paper);
  Cairo& c = *cairo_;
  // cairo keeps this pointer for its write calls, so the object must stay at its address until the
  // surface is finished.
  c.surface = cairo_pdf_surface_create_for_stream(Cairo::write, this, size.widthPoints, size.heightPoints);
  // cairo needs a NUL-terminated title, which a string_view does not promise.
  const std::string text(title);
  cairo_pdf_surface_set_metadata(c.surface, CAIRO_PDF_METADATA_TITLE, text.c_str());
  cairo_pdf_surface_set_metadata(c.surface, CAIRO_PDF_METADATA_CREATOR, "zPA");
  c.cr = cairo_create(c.surface);
  for (int i = 0; i < 4; ++i)
    c.faces[static_cast<std::size_t>(i)] = openMonospaceFace((i & 1) != 0, (i & 2) != 0);

  cairo_font_options_t* options = cairo_font_options_create();
  // With metrics hinting on, the advance measured below could be rounded, and the font widths
  // derived from it would be off.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(c.cr, options);
  cairo_font_options_destroy(options);

  // The cell width decides the horizontal size of the font: measure its advance.
  cairo_set_font_face(c.cr, c.faces[0]);
  cairo_set_font_size(c.cr, 100.0);
  cairo_font_extents_t extents;
  cairo_font_extents(c.cr, &extents);
  if (extents.max_x_advance > 0) c.advancePerPoint = extents.max_x_advance / 100.0;
  cairo_set_source_rgb(c.cr, 0, 0, 0);
}

PdfPages::~PdfPages() {
  abandon();
}

// cairo keeps an error in the context or surface once it has occurred, so asking after drawing
// also finds the failures of earlier calls.
bool PdfPages::failed() const {
  return writeFailed_ || cairo_status(cairo_->cr) != CAIRO_STATUS_SUCCESS ||
         cairo_surface_status(cairo_->surface) != CAIRO_STATUS_SUCCESS;
}

void PdfPages::takePage(const PrintedPage& page) {
  if (closed_) return;
  if (drawn_ >= maxPages_) {
    ++leftOut_;
    return;
  }
  drawPage(page);
}

void PdfPages::drawPage(const PrintedPage& page) {
  Cairo& c = *cairo_;
  const auto& glyphs = page.glyphs;
  std::vector<cairo_glyph_t> placed;
  std::size_t i = 0;
  while (i < glyphs.size()) {
    // A run: characters of one line, face and width, evenly spaced.
    const PrintedGlyph& first = glyphs[i];
    std::size_t end = i + 1;
    // The first two glyphs set the spacing: x at 0, 30, 60, 100 gives step 30, a run of three, and
    // a new run at 100. A step of 0 or less, as in overprinting, leaves the first glyph as a run
    // of its own.
    const int step = end < glyphs.size() ? glyphs[end].x - first.x : 0;
    while (end < glyphs.size() && end - i < MAX_RUN) {
      const PrintedGlyph& g = glyphs[end];
      const PrintedGlyph& before = glyphs[end - 1];
      if (g.y != first.y || g.style != first.style || g.width != first.width || g.x - before.x != step ||
          step <= 0)
        break;
      ++end;
    }

    c.utf8.clear();
    c.byteStart.clear();
    for (std::size_t k = i; k < end; ++k) {
      c.byteStart.push_back(static_cast<int>(c.utf8.size()));
      appendUtf8(c.utf8, glyphs[k].character);
    }

    const bool script = (first.style & (glyph_style::SUPERSCRIPT | glyph_style::SUBSCRIPT)) != 0;
    const double scale = script ? SCRIPT_SCALE : 1.0;
    // y grows downwards, so raising subtracts.
    int baseline = first.y + BASELINE;
    if (first.style & glyph_style::SUPERSCRIPT) baseline -= SUPERSCRIPT_RISE;
    if (first.style & glyph_style::SUBSCRIPT) baseline += SUBSCRIPT_DROP;
    // The horizontal size makes the font's advance fill the cell: 7.2 points at an advance of 0.6
    // give 12. A superscript or subscript gets 8 and takes up 4.8 points of the same cell.
    const double sx = first.width * POINTS_PER_UNIT / c.advancePerPoint * scale;
    const double sy = CELL_HEIGHT * POINTS_PER_UNIT * scale;
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, sx, sy);
    cairo_set_font_face(c.cr, c.faces[static_cast<std::size_t>(faceIndex(first.style))]);
    cairo_set_font_matrix(c.cr, &matrix);
    cairo_scaled_font_t* font = cairo_get_scaled_font(c.cr);

    const double y = baseline * POINTS_PER_UNIT;
    cairo_glyph_t* shaped = nullptr;
    int shapedCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, first.x * POINTS_PER_UNIT, y, c.utf8.data(),
                                         static_cast<int>(c.utf8.size()), &shaped, &shapedCount, &clusters,
                                         &clusterCount, &flags) == CAIRO_STATUS_SUCCESS) {
      // Every character in its own cell, whatever the font's own advance: place
      // each cluster's glyphs at its character's cell.
      placed.assign(shaped, shaped + shapedCount);
      int glyphAt = 0;
      int byteAt = 0;
      std::size_t character = 0;
      // byteAt is where the cluster's text begins; its character is the last one starting at or
      // before that byte. With starts 0, 1, 3 a cluster at byte 3 belongs to character 2.
      for (int k = 0; k < clusterCount; ++k) {
        while (character + 1 < c.byteStart.size() && c.byteStart[character + 1] <= byteAt) ++character;
        const double cellX = glyphs[i + character].x * POINTS_PER_UNIT;
        // One shift for the whole cluster keeps its glyphs in place relative to each other. It is
        // taken from shaped, which stays unchanged: a glyph shaped at 14.0 for a cell at 14.4
        // moves by 0.4.
        const double shift = cellX - (clusters[k].num_glyphs > 0 ? shaped[glyphAt].x : cellX);
        for (int g = 0; g < clusters[k].num_glyphs; ++g) {
          const auto at = static_cast<std::size_t>(glyphAt) + static_cast<std::size_t>(g);
          placed[at].x += shift;
          placed[at].y = y;
        }
        glyphAt += clusters[k].num_glyphs;
        byteAt += clusters[k].num_bytes;
      }
      // The UTF-8 text goes along with the glyphs so that the PDF's text can be searched and
      // copied.
      cairo_show_text_glyphs(c.cr, c.utf8.data(), static_cast<int>(c.utf8.size()), placed.data(), shapedCount,
                             clusters, clusterCount, flags);
      cairo_glyph_free(shaped);
      cairo_text_cluster_free(clusters);
    }

    if (first.style & glyph_style::UNDERLINE) {
      // The line runs to the right side of the last cell and so also covers extra space between
      // characters.
      const PrintedGlyph& last = glyphs[end - 1];
      cairo_rectangle(c.cr, first.x * POINTS_PER_UNIT, y + UNDERLINE_BELOW * scale,
                      (last.x + last.width - first.x) * POINTS_PER_UNIT, UNDERLINE_THICKNESS);
      cairo_fill(c.cr);
    }
    i = end;
  }
  cairo_show_page(c.cr);
  ++drawn_;
}

std::string PdfPages::leftOutNote(int maxPages, long leftOut) {
  return "zPA: Der Ausdruck endet hier nach " + std::to_string(maxPages) + " Seiten; " +
         std::to_string(leftOut) + (leftOut == 1 ? " weitere Seite wurde" : " weitere Seiten wurden") +
         " nicht gedruckt.";
}

bool PdfPages::finish() {
  if (closed_) return false;
  if (leftOut_ > 0) {
    // The clear end of a capped printout: a last page says what is missing.
    PrintedPage note;
    const std::string text = leftOutNote(maxPages_, leftOut_);
    std::size_t at = 0;
    int x = DotMatrixPrinter::LEFT_EDGE;
    char32_t cp = 0;
    while (at < text.size() && decodeUtf8(text, at, cp)) {
      note.glyphs.push_back(PrintedGlyph{x, DotMatrixPrinter::TOP_EDGE, cp, 30, 0});
      x += 30;
    }
    // Goes straight to drawPage, since takePage would count the note as one more page left out.
    drawPage(note);
  }
  // Finishing still sends the rest of the document through write, so closed_ may be set only
  // afterwards, and failed() is asked after it to catch those last writes.
  cairo_surface_finish(cairo_->surface);
  const bool ok = !failed();
  closed_ = true;
  return ok;
}

void PdfPages::abandon() {
  if (closed_) return;
  closed_ = true;  // the writer refuses from now on
  cairo_surface_finish(cairo_->surface);
}

}  // namespace zpa
