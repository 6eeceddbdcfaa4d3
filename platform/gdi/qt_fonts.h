#pragma once
// LOGFONT -> QFont. Text is laid out with an unhinted reference font of em 1000 pixels and
// scaled linearly, so measured extents do not depend on the zoom.
#include <QFont>
#include <QGlyphRun>
#include <QString>

#include <memory>
#include <vector>

#include <string_view>

#include "platform/gdi/gdi_objects.h"

namespace qvx {

constexpr double kReferenceEm = 1000.0;

struct FontMetricsRef {
  double ascent = 0, descent = 0, leading = 0;  // at the reference em
  double averageWidth = 0, maxWidth = 0;
};

struct ResolvedFont {
  QFont font;              // pixel size = kReferenceEm
  FontMetricsRef metrics;  // at the reference em
  double em = 0;           // em height in logical units
  double xStretch = 1.0;   // horizontal factor from lfWidth
  const void* id = nullptr;  // the same for every record that resolves to this font
  double Scale() const { return em / kReferenceEm; }
};

// The font for a record; thread-safe.
ResolvedFont ResolveFont(const LOGFONT& lf);
// Bytes -> text for the record's face.
QString FontText(const LOGFONT& lf, std::string_view bytes);
// Advance width of text at the reference em.
double ReferenceAdvance(const ResolvedFont& f, const QString& text);

// A text shaped once in the reference font and kept for later draws: its glyph runs
// (positions from the line's top-left) and the line's ascent and advance.
struct ShapedText {
  std::vector<QGlyphRun> runs;
  double ascent = 0;
  double advance = 0;
  QRectF ink;  // what the glyphs cover, from the line's top-left
};
std::shared_ptr<const ShapedText> ShapeText(const ResolvedFont& f, const QString& text);
// The same for the bytes of a text in the record's face (f resolved from lf).
std::shared_ptr<const ShapedText> ShapeBytes(const ResolvedFont& f, const LOGFONT& lf, std::string_view bytes);
// Resolves and shapes every text again from now on (fonts or substitutions were added).
void ForgetResolvedFonts();
// Counts the calls of ForgetResolvedFonts: what was drawn in fonts as they stood.
unsigned FontGeneration();

}  // namespace qvx
