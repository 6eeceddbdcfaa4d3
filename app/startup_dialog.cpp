/*
 * Offers the start-up choices over a painted background and runs one application command for the
 * button pressed. OnInitDialog gives the buttons their pictures and ties four command ids to
 * actions. Each action goes through RunAndClose, which also ends the dialog. paintEvent draws from
 * back to front at fixed coordinates: tiles, title, descriptions, frame.
 */
#include "app/startup_dialog.h"

#include <QPainter>
#include <QPushButton>

#include "app/dialog_art.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "platform/gdi/font_names.h"

namespace {
struct Description {
  QRect rect;
  const char* text;
};
constexpr const char* kTitle = "Sorvellianthrax 2.0";

QFont TimesFont(int pixels, int weight) {
  QFont f(QString::fromStdString(qvx::SubstituteFontFace("Times New Roman")));
  f.setPixelSize(pixels);
  f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
  return f;
}
}  // namespace

CStartupDlg::CStartupDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CStartupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<UINT, QPixmap> pictures[] = {{IDC_OPEN, DialogArt::OpenFilePicture()},
                                               {IDC_NEW, DialogArt::NewSongPicture()},
                                               {IDC_LESSONS, DialogArt::LessonsPicture()}};
  for (const auto& [id, picture] : pictures) {
    auto* b = qobject_cast<QPushButton*>(GetDlgItem(id));
    if (!b) continue;
    b->setIcon(QIcon(picture));
    // The picture fills the button inside its edge, keeping its proportions.
    QSize room = b->size() - QSize(4, 4);
    // Two pixels stay free on each side: a button of 104 x 54 leaves 100 x 50, and a square
    // picture is then shown at 50 x 50.
    b->setIconSize(picture.size().scaled(room, Qt::KeepAspectRatio));
    b->setToolTip(b->accessibleName());
  }
  OnCommand(IDC_NEW, [this] { RunAndClose([] { GetQVX20App()->OnFileNew(); }); });
  OnCommand(IDC_OPEN, [this] { RunAndClose([] { GetQVX20App()->OnFileOpen(); }); });
  // Both open ids run the same command.
  OnCommand(IDC_OPEN_EDIT, [this] { RunAndClose([] { GetQVX20App()->OnFileOpen(); }); });
  OnCommand(IDC_LESSONS, [this] {
    RunAndClose([] {
      if (CMainFrame* frame = GetQVX20App()->GetMainFrame()) frame->OnBrowser();
    });
  });
  return TRUE;
}

// Without an application object the action is skipped, but the dialog still closes with IDOK.
void CStartupDlg::RunAndClose(const std::function<void()>& action) {
  if (GetQVX20App()) action();
  EndDialog(IDOK);
}

void CStartupDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPixmap tile = DialogArt::ChooserTile();
  // Tiles are laid every 100 pixels; a width of 250 takes columns at 0, 100 and 200, the last one
  // clipped.
  for (int y = 0; y < height(); y += 100)
    for (int x = 0; x < width(); x += 100) p.drawPixmap(x, y, tile);

  // The title twice: a dark copy below right as its shadow.
  p.setFont(TimesFont(43, 700));
  QFontMetrics title(p.font());
  p.setPen(QColor(48, 112, 48));
  // drawText takes the baseline, so adding the ascent makes 38 the top of the text line.
  p.drawText(25, 38 + title.ascent(), kTitle);
  p.setPen(QColor(0, 220, 0));
  p.drawText(23, 35 + title.ascent(), kTitle);

  // A QRect made of two points includes both corners: the first is 280 wide and 60 high.
  static const Description kDescriptions[] = {
      {QRect(QPoint(120, 140), QPoint(399, 199)), "Create a new file in the Tablature Module."},
      {QRect(QPoint(120, 195), QPoint(399, 239)), "Open an existing file in the Tablature Module."},
      {QRect(QPoint(120, 250), QPoint(399, 299)), "Open the Lesson/Browser Module."},
  };
  p.setFont(TimesFont(16, 400));
  p.setPen(Qt::black);
  for (const Description& d : kDescriptions)
    p.drawText(d.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(d.text));
  DrawModalFrame(p);
}
