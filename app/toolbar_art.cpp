/*
 * Paints toolbar pictures with QPainter on a small transparent canvas and hands them out as icons.
 * Draw picks the picture for a command id and builds it from helpers that share one painter; some
 * of them, such as Label and Arrow, leave their pen behind, so the order of pen changes and helper
 * calls matters. Several pictures try a glyph of the music font first and fall back to drawn
 * shapes. CommandIcon wraps an id in an engine that calls Draw on first need, while
 * DrawCommandIcon calls it straight away.
 */
#include "app/toolbar_art.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "platform/ui/toolbar.h"
#include "res/command_ids.h"

namespace {
constexpr int kSize = 20;  // logical pixels; drawn at twice the density
const QColor kInk(30, 30, 30);
const QColor kBlue(40, 90, 170);
const QColor kRed(190, 40, 40);
// Accent, strong accent, staccato and tenuto in the music font.
constexpr int kAccentGlyphs[] = {216, 211, 221, 222};

// One picture in the making: construct it, paint through p in coordinates from 0 to 20, then call
// Done once. The pixmap is declared before the painter, so the painter is destroyed first and
// never outlives the surface it paints on.
struct Canvas {
  QPixmap pixmap{kSize * 2, kSize * 2};
  QPainter p;
  Canvas() {
    // Set before begin, so that the painter scales logical coordinates to the 40 real pixels by
    // itself.
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap has undefined contents, so it has to be cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    p.begin(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  QIcon Done() {
    // Painting has to end before the pixmap is read.
    p.end();
    // A copy leaves the painter's engine behind with the drawn pixmap.
    return QIcon(pixmap.copy());
  }
};

// Centres a text in r, by default the whole button. The font and the pen colour stay changed
// afterwards, so a caller that draws lines next has to set its pen again.
void Label(QPainter& p, const QString& s, double size, bool italic = true, bool bold = true, QColor c = kInk,
          QRectF r = QRectF(0, 0, kSize, kSize)) {
  QFont f("DejaVu Serif");
  f.setPixelSize(static_cast<int>(size));
  f.setItalic(italic);
  f.setBold(bold);
  p.setFont(f);
  p.setPen(c);
  p.drawText(r, Qt::AlignCenter, s);
}

// A note head with stem and flags: value 0 whole ... 5 thirty-second.
void Note(QPainter& p, int value, double x = 8, double y = 14, double scale = 1.0, bool grace = false) {
  p.save();
  p.translate(x, y);
  p.scale(scale, scale);
  // Only the head is tilted. The restore below drops the rotation, so the stem stands upright.
  p.rotate(-20);
  QRectF head(-3.4, -2.4, 6.8, 4.8);
  p.setPen(QPen(kInk, 1.3));
  // Whole and half notes, values 0 and 1, have a hollow head; from the quarter on it is filled.
  p.setBrush(value >= 2 ? QBrush(kInk) : Qt::NoBrush);
  p.drawEllipse(head);
  p.restore();
  if (value == 0) return;
  p.save();
  p.translate(x, y);
  p.scale(scale, scale);
  p.setPen(QPen(kInk, 1.2));
  p.drawLine(QPointF(3.0, -1.0), QPointF(3.0, -12.0));
  // An eighth, value 3, gets one flag and a thirty-second three, at heights -12, -9 and -6. For
  // half and quarter notes the count is not positive and the loop does not run.
  for (int f = 0; f < value - 2; ++f) {
    QPainterPath flag;
    double fy = -12.0 + f * 3.0;
    flag.moveTo(3.0, fy);
    flag.cubicTo(5.5, fy + 1.5, 8.0, fy + 3.5, 6.5, fy + 6.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flag);
  }
  // The slash of a grace note crosses the stem at x 3.
  if (grace) p.drawLine(QPointF(0.5, -5.0), QPointF(6.5, -10.0));
  p.restore();
}

// Draws a rest from lines and curves, with the same values as Note. Unlike Note it leaves its pen
// and brush set.
void Rest(QPainter& p, int value) {
  p.setBrush(kInk);
  p.setPen(QPen(kInk, 1.2));
  switch (value) {
    case 0:
      p.drawLine(QPointF(4, 8), QPointF(16, 8));
      // The whole rest hangs below its line, from y 8 to 11; the half rest in the next case stands
      // on its line, from y 9 to 12.
      p.drawRect(QRectF(6.5, 8, 7, 3));
      break;
    case 1:
      p.drawLine(QPointF(4, 12), QPointF(16, 12));
      p.drawRect(QRectF(6.5, 9, 7, 3));
      break;
    case 2: {
      QPainterPath z;
      z.moveTo(8, 3);
      z.lineTo(12, 7.5);
      z.lineTo(8.5, 10.5);
      z.lineTo(12, 14);
      z.cubicTo(8, 12.5, 7, 16, 10, 18);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(z);
      break;
    }
    default: {
      int hooks = value - 2;  // eighth 1, sixteenth 2, thirty-second 3
      p.setPen(QPen(kInk, 1.3));
      double top = 4, slope = 0.35;
      p.drawLine(QPointF(12.5, top), QPointF(8.5, top + 14));
      for (int h = 0; h < hooks; ++h) {
        double hy = top + h * 4.0;
        // Moves each hook left so that it ends on the slanted stem. The stem goes 4 left over 14
        // down, about 0.286 per unit, and 0.35 * 0.8 = 0.28 comes close to that: the hooks end at
        // x 12.5, 11.38 and 10.26.
        double hx = 12.5 - h * 4.0 * slope * 0.8;
        p.drawEllipse(QPointF(hx - 5.0, hy + 1.5), 1.7, 1.7);
        QPainterPath c;
        c.moveTo(hx - 5.0, hy + 2.5);
        c.quadTo(hx - 2.0, hy + 3.5, hx, hy);
        // With a brush the open curve would be closed and filled, so the brush is off for it and
        // back on for the next dot.
        p.setBrush(Qt::NoBrush);
        p.drawPath(c);
        p.setBrush(kInk);
      }
      break;
    }
  }
}

// Draws the shaft and two head strokes at its end. The pen stays set to c.
void Arrow(QPainter& p, QPointF from, QPointF to, QColor c = kInk) {
  p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // The line runs backwards, from the tip to the tail, so turning it by 30 degrees to either side
  // gives head strokes that start at the tip and point back along the shaft.
  QLineF l(to, from);
  QLineF a = l;
  a.setLength(4);
  a.setAngle(l.angle() + 30);
  QLineF b = l;
  b.setLength(4);
  b.setAngle(l.angle() - 30);
  p.drawLine(a);
  p.drawLine(b);
}

void Pointer(QPainter& p) {
  QPainterPath a;
  a.moveTo(6, 3);
  a.lineTo(6, 16);
  a.lineTo(9, 13);
  a.lineTo(11.5, 18);
  a.lineTo(13.5, 17);
  a.lineTo(11, 12);
  a.lineTo(15, 12);
  a.closeSubpath();
  p.setBrush(Qt::white);
  p.setPen(QPen(kInk, 1.1));
  p.drawPath(a);
}

// A sheet with its top right corner folded over by 4 units. The fill is opaque, so a page drawn
// later hides what lies beneath it.
void Page(QPainter& p, QRectF r, QColor fill = Qt::white) {
  QPainterPath pg;
  pg.moveTo(r.left(), r.top());
  pg.lineTo(r.right() - 4, r.top());
  pg.lineTo(r.right(), r.top() + 4);
  pg.lineTo(r.right(), r.bottom());
  pg.lineTo(r.left(), r.bottom());
  pg.closeSubpath();
  p.setBrush(fill);
  p.setPen(QPen(kInk, 1.1));
  p.drawPath(pg);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// A slur-like curve between x0 and x1 at height y. Because y grows downwards, up subtracts h. The
// curve reaches only three quarters of h: the defaults, y 12 and h 7, put its top at 12 - 5.25 =
// 6.75.
void Arc(QPainter& p, bool up, double x0 = 3, double x1 = 17, double y = 12, double h = 7) {
  QPainterPath c;
  c.moveTo(x0, y);
  c.cubicTo(x0 + 3, up ? y - h : y + h, x1 - 3, up ? y - h : y + h, x1, y);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(c);
}

// Here cols and rows count cells, not lines. The frame supplies the outer lines and the loops the
// inner ones, so 5 columns show 6 vertical lines.
void Grid(QPainter& p, QRectF r, int cols, int rows) {
  p.setBrush(Qt::white);
  p.setPen(QPen(kInk, 1.0));
  p.drawRect(r);
  for (int c = 1; c < cols; ++c) {
    double x = r.left() + r.width() * c / cols;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  for (int rr = 1; rr < rows; ++rr) {
    double y = r.top() + r.height() * rr / rows;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

void Circled(QPainter& p, const QString& s, bool square = false) {
  p.setBrush(QColor(255, 250, 230));
  p.setPen(QPen(kBlue, 1.2));
  if (square) p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
  else p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
  // A text of more than one character gets the smaller size, to stay inside the shape.
  Label(p, s, s.size() > 1 ? 9 : 11, false, true, kBlue);
}

// A glyph of the music font, centred in the button and fitted into maxW by maxH (at most
// maxScale pixels per font pixel); false when the font is not there.
bool Glyph(QPainter& p, int code, double maxW = 16, double maxH = 14, double maxScale = 1.0) {
  static const QString kFace = "Veskar Special";
  // Qt silently substitutes another font for a missing one, which would show the wrong sign, so
  // the family is looked up first.
  if (!QFontDatabase::families().contains(kFace)) return false;
  QFont f(kFace);
  f.setPixelSize(100);
  QPainterPath path;
  // Codes from 0x80 up are looked up in the private use area, where symbol fonts keep their signs:
  // 190 becomes U+F0BE. Lower codes are used as they are.
  path.addText(0, 0, f, QString(QChar(code >= 0x80 ? 0xF000 + code : code)));
  QRectF b = path.boundingRect();
  // A glyph without an outline has no size, and the division below would fail on it.
  if (b.isEmpty()) return false;
  // The tightest limit wins. An outline 100 wide and 50 high gives 0.16, 0.28 and 1.0 with the
  // defaults, so it is scaled by 0.16. The last limit keeps small signs from being blown up to
  // fill the button.
  double s = std::min({maxW / b.width(), maxH / b.height(), maxScale});
  p.save();
  // The transforms apply to the path in reverse order: its centre goes to the origin, is scaled
  // there and then lands in the middle of the button.
  p.translate(kSize / 2.0, kSize / 2.0);
  p.scale(s, s);
  p.translate(-b.center());
  p.fillPath(path, kInk);
  p.restore();
  return true;
}

// A quarter note with short strokes across its stem, which stands at x 11. They start at y 5.5 and
// are 2.6 apart, so four of them still fit above the head.
void Tremolo(QPainter& p, int slashes) {
  Note(p, 2, 8, 16);
  p.setPen(QPen(kInk, 1.6));
  for (int i = 0; i < slashes; ++i) {
    double y = 5.5 + i * 2.6;
    p.drawLine(QPointF(8.2, y + 1.5), QPointF(13.8, y - 1.0));
  }
}

// Picks the picture by command id, and the first matching branch wins. Some branches with an empty
// body paint inside their condition: Glyph draws the sign and returns true, which ends the chain.
// When it returns false, nothing has been drawn and a later branch for the same command supplies
// the shape. Moving those later branches up would keep the font from being used.
QIcon Draw(UINT id) {
  Canvas c;
  QPainter& p = c.p;
  using namespace cmd;
  if (id >= WholeNote && id <= ThirtySecondNote) {
    // The offset from WholeNote serves as the note value, so the ids have to run in order from
    // whole to thirty-second.
    Note(p, static_cast<int>(id - WholeNote), 8, 14);
  } else if (id >= RestFirst && id <= RestLast) {
    // Quarter to thirty-second rests from the music font, whole and half drawn.
    int value = static_cast<int>(id - RestFirst);
    // Values 2 to 5 ask for the codes 0xA8 to 0xAB. The test for value < 2 comes first, so whole
    // and half rests never reach the font.
    if (value < 2 || !Glyph(p, 0xA8 + value - 2, 14, 16)) Rest(p, value);
  } else if (id == Triplet) {
    p.setPen(QPen(kInk, 1.1));
    // The bracket is drawn in two halves that leave a gap from x 7 to 13. The label's rectangle is
    // centred at y 4, the height of the bracket, so the number sits in that gap.
    p.drawLine(QPointF(3, 7), QPointF(3, 4));
    p.drawLine(QPointF(3, 4), QPointF(7, 4));
    p.drawLine(QPointF(13, 4), QPointF(17, 4));
    p.drawLine(QPointF(17, 4), QPointF(17, 7));
    Label(p, "3", 9, true, true, kInk, QRectF(5, -1, 10, 10));
    Note(p, 2, 7, 16, 0.75);
    Note(p, 2, 13, 16, 0.75);
  } else if (id == Dotted) {
    Note(p, 2, 8, 14);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(15.5, 14), 1.6, 1.6);
  } else if (id >= DynamicsFirst && id <= DynamicsLast) {
    static const char* const kMarks[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
    // Runs parallel to kMarks: the same index gives the text of a mark and its font code, so both
    // lists have to change together.
    static constexpr int kCodes[] = {190, 191, 192, 193, 195, 196, 197, 198};
    QString m = kMarks[id - DynamicsFirst];
    // The cap of 0.16 keeps a narrow mark such as p from growing much larger than ppp. Without the
    // font the mark is written as text, smaller from three letters on.
    if (!Glyph(p, kCodes[id - DynamicsFirst], 18, 13, 0.16)) Label(p, m, m.size() >= 3 ? 9 : 12);
  } else if (id >= BendFirst && id <= BendLast) {
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    // Kind 0 rises, 1 rises and falls again, 2 holds and then falls, and 3 falls at once. The
    // arrowheads are drawn right away, the curve itself after the four tests.
    int kind = static_cast<int>(id - BendFirst);
    QPainterPath b;
    if (kind == 0) { b.moveTo(3, 16); b.quadTo(11, 16, 12, 6); Arrow(p, QPointF(12, 9), QPointF(12, 4)); }
    if (kind == 1) { b.moveTo(2, 16); b.quadTo(7, 16, 8, 6); Arrow(p, QPointF(8, 9), QPointF(8, 4)); b.moveTo(9, 5); b.quadTo(12, 5, 15, 14); Arrow(p, QPointF(14.5, 12), QPointF(16, 16)); }
    if (kind == 2) { b.moveTo(3, 6); b.lineTo(9, 6); b.quadTo(13, 6, 14, 14); Arrow(p, QPointF(13.6, 11), QPointF(14.5, 16)); Label(p, "R", 6, false, true, kBlue, QRectF(2, 8, 8, 8)); }
    if (kind == 3) { b.moveTo(3, 5); b.quadTo(11, 5, 12, 14); Arrow(p, QPointF(11.8, 11), QPointF(12.3, 16)); }
    // Arrow and Label have changed the pen, for kind 2 even to blue, so it is set again for the
    // curve.
    p.setPen(QPen(kInk, 1.4));
    p.drawPath(b);
  } else if (id == SlideUp || id == SlideDown) {
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
    Label(p, id == SlideUp ? "3" : "7", 8, false, true, kInk, QRectF(0, id == SlideUp ? 10 : 1, 7, 9));
    Label(p, id == SlideUp ? "7" : "3", 8, false, true, kInk, QRectF(13, id == SlideUp ? 1 : 10, 7, 9));
    // Label has replaced the pen, so the stroke between the two numbers needs it set again.
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
    if (id == SlideUp) p.drawLine(QPointF(6, 14), QPointF(14, 6));
    else p.drawLine(QPointF(6, 6), QPointF(14, 14));
  } else if (id == SlurUp || id == SlurDown) {
    Note(p, 2, 5, 15, 0.7);
    Note(p, 2, 14, 15, 0.7);
    Arc(p, id == SlurUp, 4, 16, id == SlurUp ? 10 : 18, 5);
  } else if ((id == Vibrato || id == Trill) && Glyph(p, id == Vibrato ? 204 : 205, 17, 12)) {
  } else if (id >= AccentFirst && id <= StrongAccent && Glyph(p, kAccentGlyphs[id - AccentFirst], 12, 12, 0.5)) {
  } else if ((id == StrokeDown || id == StrokeUp) && Glyph(p, id == StrokeDown ? 207 : 208, 13, 13)) {
  } else if (id == Rasgueado && Glyph(p, 209, 12, 16)) {
  } else if (id == Vibrato) {
    // Reached only when the font gave no glyph for this command.
    QPainterPath w;
    w.moveTo(2, 10);
    // Each step is 4 wide, with one control point above the middle line and one below, which makes
    // one full wave. The ends fall on x 6, 10, 14 and 18.
    for (int i = 0; i < 4; ++i) w.cubicTo(3.5 + i * 4, 6, 4.5 + i * 4, 14, 6 + i * 4, 10);
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(w);
  } else if (id == Trill) {
    Label(p, "tr", 12);
  } else if (id == GraceNote) {
    Note(p, 3, 7, 13, 0.75, true);
    Note(p, 2, 14, 16, 0.6);
  } else if (id == TupletSymbol) {
    p.setPen(QPen(kInk, 1.1));
    p.drawLine(QPointF(2, 9), QPointF(2, 5));
    p.drawLine(QPointF(2, 5), QPointF(18, 5));
    p.drawLine(QPointF(18, 5), QPointF(18, 9));
    // Unlike the triplet's, this bracket is unbroken and the number stands below it.
    Label(p, "5", 9, true, true, kInk, QRectF(5, 6, 10, 12));
  } else if (id == Accent) {
    Label(p, ">", 16, false, true);
  } else if (id == StrongAccent) {
    Label(p, "^", 16, false, true);
  } else if (id == Staccato) {
    Note(p, 2, 8, 10, 0.8);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(8, 17), 1.6, 1.6);
  } else if (id == Tenuto) {
    Note(p, 2, 8, 9, 0.8);
    p.setPen(QPen(kInk, 1.8));
    p.drawLine(QPointF(4, 16.5), QPointF(12, 16.5));
  } else if (id >= Tremolo1 && id <= Tremolo4) {
    // The distance from Tenuto is the number of slashes, so the id directly after Tenuto gets one.
    Tremolo(p, static_cast<int>(id - Tenuto));
  } else if (id == Crescendo || id == Decrescendo) {
    p.setPen(QPen(kInk, 1.5));
    if (id == Crescendo) { p.drawLine(QPointF(2, 10), QPointF(18, 5)); p.drawLine(QPointF(2, 10), QPointF(18, 15)); }
    else { p.drawLine(QPointF(2, 5), QPointF(18, 10)); p.drawLine(QPointF(2, 15), QPointF(18, 10)); }
  } else if (id == PhraseUp || id == PhraseDown) {
    // The two directions start from different heights so that both curves stay near the middle:
    // upwards from 13 to 6.25, downwards from 7 to 13.75.
    Arc(p, id == PhraseUp, 2, 18, id == PhraseUp ? 13 : 7, 9);
  } else if (id == Fermata) {
    Arc(p, true, 3, 17, 14, 12);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(10, 12), 1.7, 1.7);
  } else if (id == AddChordName) {
    Label(p, "C7", 11, false, true, kBlue);
  } else if (id == ChordLibrary) {
    p.setBrush(QColor(220, 200, 150));
    p.setPen(QPen(kInk, 1.0));
    p.drawRect(QRectF(3, 3, 14, 15));
    // Grid fills its own area with white, so the wooden colour stays visible only around it.
    Grid(p, QRectF(6, 6, 8, 9), 3, 3);
  } else if (id == BracketFirst || id == BracketSecond) {
    p.setPen(QPen(kInk, 1.3));
    p.drawLine(QPointF(3, 16), QPointF(3, 5));
    p.drawLine(QPointF(3, 5), QPointF(18, 5));
    // Only the second bracket is closed by a hook on the right; the first stays open.
    if (id == BracketSecond) p.drawLine(QPointF(18, 5), QPointF(18, 10));
    Label(p, id == BracketFirst ? "1." : "2.", 9, false, true, kInk, QRectF(4, 6, 12, 12));
  } else if (id == StrokeDown) {
    p.setPen(QPen(kInk, 2.0));
    p.drawLine(QPointF(5, 16), QPointF(5, 5));
    p.drawLine(QPointF(5, 5), QPointF(15, 5));
    p.drawLine(QPointF(15, 5), QPointF(15, 16));
  } else if (id == StrokeUp) {
    p.setPen(QPen(kInk, 1.8));
    p.drawLine(QPointF(5, 4), QPointF(10, 16));
    p.drawLine(QPointF(10, 16), QPointF(15, 4));
  } else if (id >= PickThumb && id <= Rasgueado) {
    static const char* const kPick[] = {"p", "m", "i", "a", "c", "R"};  // by command: thumb, middle, index, ring, pinky
    // Rasgueado is the last entry of the range and gets here only when its glyph was not
    // available.
    Label(p, kPick[id - PickThumb], 14, true, true, QColor(120, 40, 120));
  } else if (id >= FretIndex && id <= FretThumb) {
    static const char* const kFret[] = {"1", "2", "3", "4", "T"};
    Circled(p, kFret[id - FretIndex]);
  } else if (id >= TapIndex && id <= TapThumb) {
    static const char* const kTap[] = {"1", "2", "3", "4", "T"};
    // Tapping fingers use the same signs as the fretting ones; the square frame and the red bar
    // tell them apart.
    Circled(p, kTap[id - TapIndex], true);
    p.setPen(QPen(kRed, 1.2));
    p.drawLine(QPointF(13, 2), QPointF(18, 2));
  } else if (id == Text) {
    p.setBrush(Qt::white);
    p.setPen(QPen(kInk, 0.8, Qt::DashLine));
    p.drawRect(QRectF(2.5, 3.5, 15, 13));
    Label(p, "A", 12, false, true);
  } else if (id == Line) {
    p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 16), QPointF(17, 4));
  } else if (id == Rectangle) {
    p.setBrush(QColor(200, 220, 250));
    p.setPen(QPen(kBlue, 1.4));
    p.drawRect(QRectF(3, 5, 14, 10));
  } else if (id == Ellipse) {
    p.setBrush(QColor(200, 220, 250));
    p.setPen(QPen(kBlue, 1.4));
    p.drawEllipse(QRectF(2.5, 4.5, 15, 11));
  } else if (id == BlankChordDiagram) {
    // Five columns give six vertical lines, one for each string, and the thick line added on top
    // marks the nut.
    Grid(p, QRectF(4, 4, 12, 13), 5, 4);
    p.setPen(QPen(kInk, 2.0));
    p.drawLine(QPointF(4, 4), QPointF(16, 4));
  } else if (id == FretboardDiagram) {
    // Here the strings run across: five rows of height 2 put lines at y 5, 7, 9, 11, 13 and 15.
    // The dots at y 9 and 13 therefore sit on strings, midway between two vertical lines.
    Grid(p, QRectF(2, 5, 16, 10), 4, 5);
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, 9), 1.6, 1.6);
    p.drawEllipse(QPointF(12, 13), 1.6, 1.6);
  } else if (id == Select) {
    Pointer(p);
  } else if (id == NoteSymbolsBar) {
    Note(p, 2, 8, 15, 0.8);
    Label(p, ">", 9, false, true, kBlue, QRectF(8, 0, 10, 10));
  } else if (id == NoteSymbols2Bar) {
    Note(p, 2, 8, 15, 0.8);
    Label(p, "tr", 8, true, true, kBlue, QRectF(8, 0, 12, 10));
  } else if (id == MainEditingDisabled) {
    Note(p, 2, 7, 15, 0.8);
    Label(p, "?", 9, false, true, kBlue, QRectF(9, 0, 10, 10));
  } else if (id == BarSymbolsBar) {
    Label(p, "mf", 9, true, true, kInk, QRectF(0, 0, 20, 11));
    p.setPen(QPen(kBlue, 1.2));
    p.drawLine(QPointF(3, 15), QPointF(17, 12));
    p.drawLine(QPointF(3, 15), QPointF(17, 18));
  } else if (id == BarSymbols2Bar) {
    Arc(p, true, 3, 17, 12, 8);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(10, 10.5), 1.5, 1.5);
    Label(p, "1.", 7, false, true, kBlue, QRectF(0, 12, 20, 8));
  } else if (id == FingeringBar) {
    Circled(p, "1");
  } else if (id == GraphicsBar) {
    p.setBrush(QColor(200, 220, 250));
    p.setPen(QPen(kBlue, 1.2));
    p.drawRect(QRectF(2.5, 6, 9, 9));
    p.drawEllipse(QRectF(8, 3, 9, 9));
  } else if (id == AddMeasure) {
    p.setPen(QPen(kInk, 1.0));
    // Five staff lines from y 5 to 15, closed on the right by the bar line that follows.
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(2, 5 + i * 2.5), QPointF(13, 5 + i * 2.5));
    p.drawLine(QPointF(13, 5), QPointF(13, 15));
    p.setPen(QPen(QColor(20, 140, 40), 2.0));
    p.drawLine(QPointF(16, 10), QPointF(16, 18));
    p.drawLine(QPointF(12, 14), QPointF(20, 14));
  } else if (id == Voices) {
    Note(p, 2, 6, 15, 0.75);
    Label(p, "1|2", 8, false, true, kBlue, QRectF(7, 1, 13, 9));
  } else if (id == FileNew) {
    Page(p, QRectF(4, 2, 12, 16));
  } else if (id == FileOpen) {
    p.setBrush(QColor(235, 200, 90));
    p.setPen(QPen(kInk, 1.0));
    QPainterPath f;
    f.moveTo(2, 5); f.lineTo(7, 5); f.lineTo(9, 7); f.lineTo(16, 7); f.lineTo(16, 16); f.lineTo(2, 16); f.closeSubpath();
    p.drawPath(f);
    p.setBrush(QColor(250, 225, 130));
    QPainterPath front;
    front.moveTo(2, 16); front.lineTo(5, 10); front.lineTo(19, 10); front.lineTo(16, 16); front.closeSubpath();
    // The front is painted last, so it covers the lower part of the folder's back.
    p.drawPath(front);
  } else if (id == FileSave) {
    p.setBrush(QColor(60, 90, 160));
    p.setPen(QPen(kInk, 1.0));
    p.drawRoundedRect(QRectF(3, 3, 14, 14), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(5.5, 11, 9, 6));
  } else if (id == EditCut) {
    p.setPen(QPen(kInk, 1.3));
    p.drawLine(QPointF(6, 3), QPointF(12.5, 13));
    p.drawLine(QPointF(14, 3), QPointF(7.5, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6, 15.5), 2.6, 2.6);
    p.drawEllipse(QPointF(14, 15.5), 2.6, 2.6);
  } else if (id == EditCopy) {
    Page(p, QRectF(2.5, 2, 10, 12));
    // The second page has to come last to lie on top of the first.
    Page(p, QRectF(7.5, 6, 10, 12));
  } else if (id == EditPaste) {
    p.setBrush(QColor(190, 150, 90));
    p.setPen(QPen(kInk, 1.0));
    p.drawRoundedRect(QRectF(3, 4, 12, 14), 1.5, 1.5);
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(QRectF(6, 2.5, 6, 3));
    Page(p, QRectF(9, 8, 9, 11));
  } else if (id == FilePrint) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 2.5, 8, 6));
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(2.5, 8, 15, 7), 1.5, 1.5);
    // The lower sheet is painted after the body, so the paper seems to come out of it.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 13, 8, 5));
  } else if (id == AppAbout) {
    p.setBrush(QColor(230, 240, 255));
    p.setPen(QPen(kBlue, 1.3));
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    Label(p, "?", 12, false, true, kBlue);
  } else if (id == Browser) {
    p.setBrush(QColor(210, 235, 255));
    p.setPen(QPen(kBlue, 1.1));
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    p.setBrush(Qt::NoBrush);
    // An ellipse as tall as the circle but narrower reads as a meridian. The brush is off so that
    // the globe's fill is kept.
    p.drawEllipse(QRectF(6.5, 2.5, 7, 15));
    p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
  } else if (id == CountdownTimer) {
    p.setBrush(QColor(250, 240, 210));
    p.setPen(QPen(kInk, 1.1));
    QPainterPath h;
    // The outline passes through the centre point twice, which pinches it into two triangles.
    h.moveTo(5, 3); h.lineTo(15, 3); h.lineTo(10, 10); h.lineTo(15, 17); h.lineTo(5, 17); h.lineTo(10, 10); h.closeSubpath();
    p.drawPath(h);
    p.setBrush(QColor(210, 170, 80));
    QPainterPath sand;
    sand.moveTo(7.5, 17); sand.lineTo(12.5, 17); sand.lineTo(10, 13.5); sand.closeSubpath();
    p.drawPath(sand);
  } else if (id == Rewind || id == End || id == Play) {
    // Transport: a bar and two triangles, or one triangle for Play.
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    // Here x is the left edge in both directions, and the triangle is 7 wide.
    auto tri = [&](double x, bool right) {
      QPolygonF t;
      if (right) t << QPointF(x, 5) << QPointF(x + 7, 10) << QPointF(x, 15);
      else t << QPointF(x + 7, 5) << QPointF(x, 10) << QPointF(x + 7, 15);
      p.drawPolygon(t);
    };
    if (id == Play) {
      tri(7, true);
    } else if (id == Rewind) {
      p.drawRect(QRectF(3, 5, 2, 10));
      tri(5, false);
      tri(11, false);
    } else {
      // The mirror image of Rewind around x 10: its bar from 3 to 5 becomes one from 15 to 17.
      tri(2, true);
      tri(8, true);
      p.drawRect(QRectF(15, 5, 2, 10));
    }
  } else if (id == Stop) {
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(5, 5, 10, 10));
  } else if (id == SongLoops) {
    p.setPen(QPen(kBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the right. The arc
    // runs from 30 to 330 degrees and leaves a gap of 60 on the right, where the arrow is put.
    p.drawArc(QRectF(3, 4, 14, 12), 30 * 16, 300 * 16);
    Arrow(p, QPointF(15.5, 6.5), QPointF(16.5, 3.5), kBlue);
  } else if (id == PianoRollView) {
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 3.5, 15, 13));
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(4, 12, 5, 2));
    p.drawRect(QRectF(8, 9, 4, 2));
    p.drawRect(QRectF(12, 6, 4, 2));
  } else if (id == Metronome || id == SongMetronome) {
    p.setBrush(QColor(170, 110, 60));
    p.setPen(QPen(kInk, 1.0));
    QPainterPath m;
    m.moveTo(7, 3); m.lineTo(13, 3); m.lineTo(16, 18); m.lineTo(4, 18); m.closeSubpath();
    p.drawPath(m);
    p.setPen(QPen(Qt::white, 1.3));
    p.drawLine(QPointF(10, 16), QPointF(13.5, 5));
  } else if (id == PanicButton) {
    QPolygonF oct;
    for (int i = 0; i < 8; ++i) {
      // Starting at 22.5 degrees rather than 0 gives the octagon flat sides at the top, bottom,
      // left and right. The first corner is at about 17.4, 13.1.
      double a = (22.5 + i * 45) * M_PI / 180;
      oct << QPointF(10 + 8 * std::cos(a), 10 + 8 * std::sin(a));
    }
    p.setBrush(kRed);
    p.setPen(QPen(QColor(120, 20, 20), 1.0));
    p.drawPolygon(oct);
    Label(p, "!", 12, false, true, Qt::white);
  } else {
    // Any command without a branch of its own gets a plain quarter note.
    Note(p, 2);
  }
  return c.Done();
}

// A command's picture, drawn when a button first shows it: the bars that stay hidden never
// draw theirs. Every picture is one pixmap of kSize * 2 pixels, so its sizes are known
// without drawing; everything else is the drawn icon's.
class DrawnIconEngine final : public QIconEngine {
public:
  explicit DrawnIconEngine(UINT id) : m_id(id) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // Answers without drawing, so a layout can ask for sizes freely. The picture is shrunk but never
  // enlarged: 64 by 64 gives 40 by 40, and 64 by 32 gives 32 by 32.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    QSize s(kSize * 2, kSize * 2);
    if (s.width() > size.width() || s.height() > size.height()) s.scale(size, Qt::KeepAspectRatio);
    return s;
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // With the ratio fixed at 1.0 the size means real pixels; otherwise QIcon would apply the
    // application's own ratio.
    return Icon().pixmap(size, 1.0, mode, state);
  }
  // QIcon::pixmap multiplies the size by the ratio itself, so it needs logical pixels. With the
  // older meaning, 40 device pixels at scale 2 are passed on as 20.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Until 6.8 the size comes in device pixels.
    return Icon().pixmap(size / scale, scale, mode, state);
#else
    return Icon().pixmap(size, scale, mode, state);
#endif
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(kSize * 2, kSize * 2)}; }
  // There is always a picture to show, even while m_icon is still empty; reporting null would make
  // the icon count as missing.
  bool isNull() override { return false; }
  // The copy takes over the id and a picture already drawn, so it does not draw again. A copy made
  // earlier draws its own on first use.
  QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
  DrawnIconEngine(const DrawnIconEngine&) = default;
  // The only place that fills m_icon. Callers that need pixels go through here, so Draw runs at
  // most once per engine.
  const QIcon& Icon() {
    if (m_icon.isNull()) m_icon = Draw(m_id);
    return m_icon;
  }
  UINT m_id;
  QIcon m_icon;
};
}  // namespace

namespace ToolbarArt {
// Only passes on a function pointer; no picture is drawn here.
void Install() { CToolBarEx::SetIconProvider(&CommandIcon); }

// The icon takes ownership of the engine.
QIcon CommandIcon(UINT id) { return QIcon(new DrawnIconEngine(id)); }

// Bypasses the engine, so each call paints a new picture.
QIcon DrawCommandIcon(UINT id) { return Draw(id); }

QIcon ProgramIcon() {
  Canvas c;
  QPainter& p = c.p;
  p.setBrush(QColor(24, 40, 72));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3, 3);
  p.setPen(QPen(QColor(200, 210, 230), 0.6));
  // The lines lie at y 11 to 17.6 and the letter is kept in the rectangle above them, so the two
  // do not collide.
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(2, 11 + i * 2.2), QPointF(18, 11 + i * 2.2));
  Label(p, "Q", 11, false, true, QColor(240, 200, 90), QRectF(0, 0, 20, 11));
  return c.Done();
}

QIcon ReturnButtonIcon(bool returnToNote) {
  Canvas c;
  QPainter& p = c.p;
  if (returnToNote) {
    Note(p, 2, 6, 15, 0.8);
    p.setPen(QPen(kBlue, 1.4));
    QPainterPath r;
    r.moveTo(17, 4);
    r.quadTo(17, 10, 11, 10);
    p.setBrush(Qt::NoBrush);
    p.drawPath(r);
    // Comes after the curve and continues its end to the left, towards the note.
    Arrow(p, QPointF(14, 10), QPointF(10, 10), kBlue);
  } else {
    Label(p, "mf", 10);
    p.setPen(QPen(kRed, 1.6));
    p.drawLine(QPointF(4, 17), QPointF(16, 17));
  }
  return c.Done();
}
}  // namespace ToolbarArt
