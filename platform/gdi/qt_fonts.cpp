#include "platform/gdi/qt_fonts.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <atomic>
#include <unordered_map>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/font_names.h"

namespace qvx {

namespace {

using Key = std::tuple<std::string, int, bool, bool, bool>;

struct Entry {
  QFont font;
  FontMetricsRef metrics;
};

std::mutex gMutex;

// Resolved fonts; a record's entry stays where it is for the program's life, so that its
// address names it (ForgetResolvedFonts starts a new table and keeps the old ones).
std::vector<std::unique_ptr<std::map<Key, Entry>>> gTables;

std::map<Key, Entry>& Fonts() {
  if (gTables.empty()) gTables.push_back(std::make_unique<std::map<Key, Entry>>());
  return *gTables.back();
}

// Shaped texts by font and text, and by font and bytes.
struct TextKey {
  const void* font;
  QString text;
  bool operator==(const TextKey&) const = default;
};
struct TextHash {
  std::size_t operator()(const TextKey& k) const { return qHash(k.text) ^ std::hash<const void*>()(k.font); }
};
struct BytesKey {
  const void* font;
  std::string bytes;
  bool operator==(const BytesKey&) const = default;
};
struct BytesHash {
  std::size_t operator()(const BytesKey& k) const {
    return std::hash<std::string>()(k.bytes) ^ std::hash<const void*>()(k.font);
  }
};
// Each thread shapes its own texts: a glyph run draws through its font's engine, whose
// caches are the thread's own. ForgetResolvedFonts moves the generation on, and each
// thread's caches are emptied when they next see it.
std::atomic<unsigned> gGeneration{0};
struct ThreadShapes {
  unsigned generation = 0;
  std::unordered_map<TextKey, std::shared_ptr<const ShapedText>, TextHash> texts;
  std::unordered_map<BytesKey, std::shared_ptr<const ShapedText>, BytesHash> bytes;
};
ThreadShapes& Shapes() {
  thread_local ThreadShapes shapes;
  const unsigned now = gGeneration.load(std::memory_order_acquire);
  if (shapes.generation != now) {
    shapes.texts.clear();
    shapes.bytes.clear();
    shapes.generation = now;
  }
  return shapes;
}

const Entry& Lookup(const LOGFONT& lf) {
  std::map<Key, Entry>& cache = Fonts();
  std::string face = lf.FaceName();
  int weight = lf.lfWeight <= 0 ? 400 : std::min<int>(lf.lfWeight, 1000);
  Key key{face + '\x01' + std::to_string(lf.lfPitchAndFamily), weight, lf.lfItalic != 0,
          lf.lfUnderline != 0, lf.lfStrikeOut != 0};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  QFont f(QString::fromStdString(SubstituteFontFace(face, lf.lfPitchAndFamily)));
  f.setPixelSize(static_cast<int>(kReferenceEm));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  // The music font draws its own glyphs only: a missing one shows as missing.
  if (IsMusicFace(face)) f.setStyleStrategy(QFont::NoFontMerging);

  QFontMetricsF fm(f);
  Entry e;
  e.font = f;
  e.metrics.ascent = fm.ascent();
  e.metrics.descent = fm.descent();
  e.metrics.leading = fm.leading();
  e.metrics.averageWidth = fm.averageCharWidth();
  e.metrics.maxWidth = fm.maxWidth();
  return cache.emplace(key, e).first->second;
}

}  // namespace

ResolvedFont ResolveFont(const LOGFONT& lf) {
  std::lock_guard<std::mutex> lock(gMutex);
  const Entry& e = Lookup(lf);
  ResolvedFont r;
  r.font = e.font;
  r.metrics = e.metrics;
  r.id = &e;
  double cell = e.metrics.ascent + e.metrics.descent;
  if (lf.lfHeight < 0) r.em = -static_cast<double>(lf.lfHeight);
  else if (lf.lfHeight > 0) r.em = lf.lfHeight * kReferenceEm / (cell > 0 ? cell : kReferenceEm);
  else r.em = 13.0 * kReferenceEm / (cell > 0 ? cell : kReferenceEm);
  if (lf.lfWidth != 0 && e.metrics.averageWidth > 0 && r.em > 0)
    r.xStretch = std::abs(lf.lfWidth) / (e.metrics.averageWidth * r.em / kReferenceEm);
  return r;
}

QString FontText(const LOGFONT& lf, std::string_view bytes) {
  std::u32string cps = DecodeFontText(lf.FaceName(), bytes);
  return QString::fromUcs4(cps.data(), static_cast<qsizetype>(cps.size()));
}

double ReferenceAdvance(const ResolvedFont& f, const QString& text) { return ShapeText(f, text)->advance; }

std::shared_ptr<const ShapedText> ShapeText(const ResolvedFont& f, const QString& text) {
  // Scores draw the same few texts (frets, digits, glyphs) over and over.
  auto& cache = Shapes().texts;
  constexpr std::size_t kMaxEntries = 8192;
  TextKey key{f.id, text};
  // A font without an id is told apart by its key.
  if (!key.font) key.text.prepend(f.font.key() + QChar(0x1F));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto shaped = std::make_shared<ShapedText>();
  shaped->advance = QFontMetricsF(f.font).horizontalAdvance(text);
  QTextLayout layout(text, f.font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (line.isValid()) shaped->ascent = line.ascent();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  shaped->runs.assign(runs.begin(), runs.end());
  for (const QGlyphRun& run : shaped->runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i)
      shaped->ink |= raw.boundingRect(glyphs[i]).translated(at[i]);
  }
  if (cache.size() >= kMaxEntries) cache.clear();
  return cache.emplace(std::move(key), std::move(shaped)).first->second;
}

std::shared_ptr<const ShapedText> ShapeBytes(const ResolvedFont& f, const LOGFONT& lf, std::string_view bytes) {
  if (!f.id) return ShapeText(f, FontText(lf, bytes));
  // Keyed by the bytes: the text need not be decoded again. A font's id names its face.
  auto& cache = Shapes().bytes;
  constexpr std::size_t kMaxEntries = 8192;
  BytesKey key{f.id, std::string(bytes)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const ShapedText> shaped = ShapeText(f, FontText(lf, bytes));
  if (cache.size() >= kMaxEntries) cache.clear();
  return cache.emplace(std::move(key), std::move(shaped)).first->second;
}

unsigned FontGeneration() { return gGeneration.load(std::memory_order_acquire); }

void ForgetResolvedFonts() {
  std::lock_guard<std::mutex> lock(gMutex);
  gTables.push_back(std::make_unique<std::map<Key, Entry>>());
  gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace qvx
