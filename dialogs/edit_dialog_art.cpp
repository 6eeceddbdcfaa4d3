/*
 * Paints small button pictures into transparent 32-pixel pixmaps and returns them as icons. A
 * barline picture is a grey staff with black bars and dots laid over it at fixed pixel offsets,
 * while the endings picture and the time signatures do without the staff.
 */
#include "dialogs/edit_dialog_art.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kSize = 32;

// A staff fragment with the barline drawn at x.
void DrawStaff(QPainter& p) {
  p.setPen(QPen(QColor(120, 120, 120), 1));
  for (int k = 0; k < 5; ++k) p.drawLine(2, 8 + 4 * k, kSize - 2, 8 + 4 * k);
}

// The staff lines lie at y 8, 12, 16, 20 and 24, so a bar 17 pixels high from y 8 covers them
// exactly.
void Thin(QPainter& p, int x) { p.fillRect(x, 8, 1, 17, Qt::black); }
void Thick(QPainter& p, int x) { p.fillRect(x, 8, 3, 17, Qt::black); }
void Dots(QPainter& p, int x) {
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  // Centred in the two spaces next to the middle line at y 16.
  p.drawEllipse(QPoint(x, 14), 1, 1);
  p.drawEllipse(QPoint(x, 18), 1, 1);
}
}  // namespace

QIcon EditDialogArt::BarlineIcon(int iconId) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (iconId == 252) {
    // An ending bracket with its number.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(5, 26, 5, 8);
    p.drawLine(5, 8, 28, 8);
    QFont f("Times New Roman");
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 10, 20, 16), Qt::AlignLeft | Qt::AlignVCenter, "1.");
    return QIcon(pm);
  }
  DrawStaff(p);
  // Left types build rightwards from x 6 and right types end near x 24. So 204 has its thick bar
  // at 6 to 8, the thin one at 11 and the dots at 15, and 207 runs the other way. An unlisted id
  // leaves the bare staff.
  const int left = 6, right = kSize - 8;
  switch (iconId) {
    case 201: Thin(p, left); break;
    case 203: Thin(p, left); Thin(p, left + 3); break;
    case 204: Thick(p, left); Thin(p, left + 5); Dots(p, left + 9); break;
    case 205: Thin(p, right); break;
    case 206: Thin(p, right - 3); Thin(p, right); break;
    case 207: Dots(p, right - 7); Thin(p, right - 4); Thick(p, right - 1); break;
    case 208: Thin(p, right - 4); Thick(p, right - 1); break;
    default: break;
  }
  return QIcon(pm);
}

QIcon EditDialogArt::TimeSignatureIcon(int numerator, int denominator) {
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f("Times New Roman");
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, kSize, kSize / 2), Qt::AlignHCenter | Qt::AlignBottom, QString::number(numerator));
  // Starts 2 pixels above the middle, at y 14, to bring the denominator closer to the numerator.
  p.drawText(QRect(0, kSize / 2 - 2, kSize, kSize / 2), Qt::AlignHCenter | Qt::AlignTop, QString::number(denominator));
  return QIcon(pm);
}
