/*
 * Holds two separate dialogs. In the key signature dialog each scroll bar action ends in TakeKey,
 * which derives the key and its name from m_pos and refreshes the controls and the painted
 * preview. The fret picker is a popup grid that keeps the cell last under the pointer in m_cell;
 * releasing the button closes it with that cell, cancelling clears it first.
 */
#include "dialogs/key_signature_dlg.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_names.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/painter_device.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/placement.h"

// ---- Key signature ----

CKeySignatureDlg::CKeySignatureDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CKeySignatureDlg::OnInitDialog() {
  if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_SCROLL))) {
    bar->setRange(-kMaxSharps, kMaxSharps);
    bar->setPageStep(1);
    // Qt has already moved the slider position when this signal arrives but has not yet taken it
    // as the value. Setting it to m_pos makes the clamped position win, and puts the bar back
    // after actions that are neither a thumb move nor a step.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
      if (action == QAbstractSlider::SliderMove) Track(bar->sliderPosition());
      else if (const int step = ScrollStep(action)) Scroll(step);
      bar->setSliderPosition(m_pos);
    });
  }
  // The bar runs opposite to the count of sharps: two sharps give -2, two flats 2.
  m_pos = -m_key.GetSharps();
  m_name = m_key.GetName();
  if (QWidget* edit = GetDlgItem(IDC_NAME)) {
    QFont music(kMusicFontFace);
    music.setPixelSize(13);
    edit->setFont(music);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setAlignment(Qt::AlignCenter);
  }
  UpdateData(false);
  return TRUE;
}

void CKeySignatureDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Scroll(dx, IDC_SCROLL, m_pos);
  DDX_Text(dx, IDC_NAME, m_name);
  DDV_MaxChars(dx, IDC_NAME, m_name, 20);
}

void CKeySignatureDlg::Scroll(int code) {
  // Only the sign of the code counts, so a page moves by one accidental, just like a line.
  m_pos = std::clamp(m_pos + (code < 0 ? -1 : 1), -kMaxSharps, kMaxSharps);
  TakeKey();
}

void CKeySignatureDlg::Track(int pos) {
  m_pos = std::clamp(pos, -kMaxSharps, kMaxSharps);
  TakeKey();
}

void CKeySignatureDlg::TakeKey() {
  // Changes m_key while the dialog is still open, so a caller must take it over only after OK.
  m_key.SetKeyBySharps(-m_pos, 0);
  m_name = m_key.GetName();
  UpdateData(false);
  update();
}

QImage CKeySignatureDlg::RenderPreview() const {
  QWidget* frame = GetDlgItem(IDC_PREVIEW);
  // Leaves one pixel for the frame on each side; paintEvent shifts the image by the same pixel.
  const QSize size = frame ? frame->size() - QSize(2, 2) : QSize(160, 110);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  CImageDC dc(&image);
  // Twips are 1440 to the inch with y growing upwards, hence the negative offsets below. At 96
  // dots per inch a pixel is 15 twips, so a width of 160 pixels becomes 2400.
  dc.SetMapMode(MM_TWIPS);
  dc.SetBkMode(TRANSPARENT);
  const int left = 0, top = 0;
  const int right = size.width() * 1440 / 96;
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  for (int k = 0; k < 5; ++k) {
    dc.MoveTo(left, top - 360 - 120 * k);
    dc.LineTo(right, top - 360 - 120 * k);
  }
  dc.SelectObject(oldPen);
  CFont clef;
  clef.CreateFont(-kClefHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
  CFont* oldFont = dc.SelectObject(&clef);
  const UINT oldAlign = dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  const char glyph = static_cast<char>(kClefGlyph);
  // The baseline at 840 is the lowest staff line, 360 + 4 * 120.
  dc.TextOut(left + 50, top - 840, std::string_view(&glyph, 1));
  // The signs start after the clef, however wide the font draws it.
  const int signs = std::max(left + 360, left + 50 + dc.GetTextExtent(std::string_view(&glyph, 1)).cx + 40);
  dc.SetTextAlign(oldAlign);
  dc.SelectObject(oldFont);
  m_key.Draw(&dc, signs, top - 360);
  return image;
}

void CKeySignatureDlg::paintEvent(QPaintEvent* e) {
  CDialog::paintEvent(e);
  if (QWidget* frame = GetDlgItem(IDC_PREVIEW)) {
    QPainter p(this);
    p.drawImage(frame->geometry().topLeft() + QPoint(1, 1), RenderPreview());
  }
}

// ---- Fret picker ----

CFretPickerDlg::CFretPickerDlg(QWidget* parent) : CDialog(IDD, parent) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  // Lets the highlight follow the pointer with no button held down.
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
}

BOOL CFretPickerDlg::OnInitDialog() {
  // Kept on the screen near its edges.
  move(KeptOnScreen(QRect(m_point, size()), m_point));
  m_cell = -1;
  return TRUE;
}

int CFretPickerDlg::CellAt(QPoint p) const {
  const int w = width() / kCells, h = height() / kCells;
  // Negative points need their own test, because integer division rounds them towards zero and
  // would put -3 in column 0.
  if (w <= 0 || h <= 0 || p.x() < 0 || p.y() < 0) return -1;
  const int column = p.x() / w, row = p.y() / h;
  // The division can leave a strip at the right and bottom edges: at a width of 103 the cells are
  // 20 wide, and x 101 falls in column 5, outside the grid.
  if (column >= kCells || row >= kCells) return -1;
  return row * kCells + column;
}

void CFretPickerDlg::Move(QPoint p) {
  const int cell = CellAt(p);
  // Leaving the grid keeps the last cell, so a release out there still picks it.
  if (cell < 0 || cell == m_cell) return;
  m_cell = cell;
  update();
}

void CFretPickerDlg::ReleaseButton() { EndDialog(IDCANCEL); }

void CFretPickerDlg::PressOutside() { OnCancel(); }

void CFretPickerDlg::OnCancel() {
  // Cleared before closing, since both ways out end with IDCANCEL and m_cell alone carries the
  // answer.
  m_cell = -1;
  EndDialog(IDCANCEL);
}

void CFretPickerDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  DrawModalFrame(p);
  QFont arial(QString::fromStdString(qvx::SubstituteFontFace("Arial")));
  arial.setPixelSize(12);
  p.setFont(arial);
  const int w = width() / kCells, h = height() / kCells;
  for (int cell = 0; cell < kCells * kCells; ++cell) {
    const QRect r((cell % kCells) * w, (cell / kCells) * h, w, h);
    if (cell == m_cell) {
      QStyleOptionButton face;
      face.initFrom(this);
      face.rect = r;
      face.state |= QStyle::State_Raised;
      style()->drawControl(QStyle::CE_PushButtonBevel, &face, &p, this);
      p.setPen(QColor(0, 0, 255));
    } else {
      p.setPen(Qt::black);
    }
    p.drawText(QRect(r.left(), r.top() + 2, w, h - 2), Qt::AlignHCenter | Qt::AlignTop, QString::number(cell));
  }
}

void CFretPickerDlg::mouseMoveEvent(QMouseEvent* e) { Move(e->position().toPoint()); }

void CFretPickerDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !rect().contains(e->position().toPoint())) PressOutside();
}

void CFretPickerDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) ReleaseButton();
}
