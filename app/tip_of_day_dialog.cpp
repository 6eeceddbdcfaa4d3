/*
 * Shows one tip from a text file and keeps in the profile how far reading has come. The
 * constructor opens the file, seeks to the stored position and reads the first tip; the stream
 * then stays open until the destructor stores the new position. GetNextTipString does the reading
 * for both the constructor and the Next button, and DoDataExchange puts the result on the label.
 * The stored time stamp ties the position to one state of the file.
 */
#include "app/tip_of_day_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QLabel>
#include <QPainter>
#include <ctime>

#include "app/dialog_art.h"
#include "platform/core/data_files.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/resources.h"

namespace {
constexpr const char* kSection = "Tip";
constexpr const char* kStartUp = "StartUp";
constexpr const char* kFilePos = "FilePos";
constexpr const char* kTimeStamp = "TimeStamp";
constexpr int kLineBuffer = 1000;

// Lines that start with a space, a tab or a semicolon are passed over. line[1] is read only after
// a '\r', so the test stays within the terminated string.
bool IsTipLine(const char* line) {
  char c = line[0];
  if (c == '\0' || c == ' ' || c == '\t' || c == ';') return false;
  // A line end alone (either convention) is an empty line.
  return !(c == '\n' || (c == '\r' && (line[1] == '\n' || line[1] == '\0')));
}
}  // namespace

CString FileCreationTimeText(const char* path) {
  std::time_t when = 0;
  struct statx sx {};
  if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // Not every file system keeps a creation time; the last change stands in for it.
    when = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  } else {
    return CString();
  }
  std::tm tm{};
  if (!localtime_r(&when, &tm)) return CString();
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Day and month names come from the tables above, so the locale does not alter a text that is
  // compared with a stored one. tm_year counts from 1900: 80 gives 1980.
  return CString::Formatted("%s %s %02d %02d:%02d:%02d %d", kDays[tm.tm_wday], kMonths[tm.tm_mon], tm.tm_mday,
                            tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

CTipOfDayDialog::CTipOfDayDialog(QWidget* parent) : CDialog(IDD, parent) {
  // The setting is stored inverted: 0, or no entry at all, means that tips are shown at start-up.
  m_bStartup = GetProfileInt(kSection, kStartUp, 0) == 0 ? TRUE : FALSE;
  long pos = GetProfileInt(kSection, kFilePos, 0);
  // The current directory's tips first, then the program's own.
  std::string path = kTipsFile;
  m_pStream = std::fopen(path.c_str(), "r");
  if (!m_pStream) {
    path = qvx::FindDataFile(kTipsFile);
    if (!path.empty()) m_pStream = std::fopen(path.c_str(), "r");
  }
  if (!m_pStream) {
    // The message takes the place of the tip, and the null stream later disables the Next button.
    m_strTip = AfxLoadString(IDS_FILE_ABSENT);
    return;
  }
  CString stamp = FileCreationTimeText(path.c_str());
  // A different stamp means another or a replaced file, where the old offset could fall in the
  // middle of a line; reading starts over at 0.
  if (stamp != GetProfileString(kSection, kTimeStamp)) {
    pos = 0;
    WriteProfileString(kSection, kTimeStamp, stamp);
  }
  if (std::fseek(m_pStream, pos, SEEK_SET) != 0) {
    AfxMessageBox(AfxLoadString(IDS_CORRUPT_FILE));
    return;
  }
  GetNextTipString(m_strTip);
}

CTipOfDayDialog::~CTipOfDayDialog() {
  if (!m_pStream) return;
  long pos = std::ftell(m_pStream);
  // ftell gives a negative value on failure; the stored position is then left as it was.
  if (pos >= 0) WriteProfileInt(kSection, kFilePos, static_cast<int>(pos));
  std::fclose(m_pStream);
}

// Reads on to the next tip line and wraps at the end of the file. With the position at the end,
// the first read fails, the file is rewound and its first tip is returned.
void CTipOfDayDialog::GetNextTipString(CString& next) {
  if (!m_pStream) return;
  char line[kLineBuffer];
  int ends = 0;
  for (;;) {
    if (!std::fgets(line, kLineBuffer, m_pStream)) {
      // A file without any tip ends the search at its second end.
      if (++ends == 2) {
        // Reaching the end twice in one call means the whole file was searched, so the text is
        // emptied rather than looping forever.
        next.clear();
        return;
      }
      if (std::fseek(m_pStream, 0, SEEK_SET) != 0) {
        AfxMessageBox(AfxLoadString(IDS_CORRUPT_FILE));
        return;
      }
      continue;
    }
    if (IsTipLine(line)) {
      next = line;
      return;
    }
  }
}

BOOL CTipOfDayDialog::OnInitDialog() {
  if (auto* tip = qobject_cast<QLabel*>(GetDlgItem(IDC_TIPSTRING))) {
    QPalette pal = tip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    tip->setPalette(pal);
    tip->setAutoFillBackground(true);
  }
  // Without an open file there is nothing to step through.
  if (QWidget* next = GetDlgItem(IDC_NEXTTIP)) next->setEnabled(IsFileOpen());
  OnCommand(IDC_NEXTTIP, [this] { OnNextTip(); });
  return CDialog::OnInitDialog();
}

void CTipOfDayDialog::DoDataExchange(CDataExchange& dx) {
  // The check box is exchanged in both directions, the tip only towards the screen, so saving
  // leaves m_strTip alone.
  DDX_Check(dx, IDC_STARTUP, m_bStartup);
  // The tip is shown as read; only its line end is left off the screen.
  if (!dx.m_bSaveAndValidate) {
    CString shown = m_strTip;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    DDX_Text(dx, IDC_TIPSTRING, shown);
  }
}

void CTipOfDayDialog::OnNextTip() {
  GetNextTipString(m_strTip);
  UpdateData(false);
}

void CTipOfDayDialog::OnOK() {
  CDialog::OnOK();
  // Written after the base call, so a value that call takes from the check box is the one stored.
  // Here too 0 stands for showing tips.
  WriteProfileInt(kSection, kStartUp, m_bStartup ? 0 : 1);
}

void CTipOfDayDialog::paintEvent(QPaintEvent* event) {
  CDialog::paintEvent(event);
  // This control only marks the place: the picture and heading are painted by the dialog inside
  // its rectangle.
  QWidget* area = GetDlgItem(IDC_BULB);
  if (!area) return;
  QPainter p(this);
  QRect r = area->geometry();
  p.fillRect(r, Qt::white);
  QPixmap bulb = DialogArt::Bulb();
  p.drawPixmap(r.topLeft(), bulb);
  QFont heading = font();
  heading.setBold(true);
  // Half as large again in whole pixels: 14 becomes 21, 13 becomes 19.
  heading.setPixelSize(font().pixelSize() * 3 / 2);
  p.setFont(heading);
  p.setPen(Qt::black);
  // The strip starts at the picture's right edge and has its height, which centres the heading
  // beside it.
  QRect strip(r.left() + bulb.width(), r.top(), r.width() - bulb.width(), bulb.height());
  p.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromStdString(Cp1252ToUtf8(AfxLoadString(IDS_DIDYOUKNOW))));
}
