/*
 * Shows the tracks bar by bar and measures how the user taps along with a playback. OnPlay queues
 * the count-in, notes and clicks in the module's shared output and keeps the sorted note ticks.
 * The output reports back through WindowProc, which stamps each note start into the document,
 * while OnTap stamps the taps there. TapTick pairs stamps with ticks by index to turn a tap's time
 * into a file position, and DrawTaps marks it. A paint needs OnPrepareDC before OnDraw, since all
 * drawing is in logical units.
 */
#include "controls/midi_view.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <algorithm>

#include "controls/midi_doc.h"
#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "controls/transport_toolbar.h"
#include "platform/core/clock.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

namespace {
constexpr char kClef[] = "\xB2";
constexpr COLORREF kTapColor = RGB(220, 0, 0);

// A negative height asks for the character height without internal leading, in the logical units
// of the DC.
void MusicFont(CFont& font, int height) {
  font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
}
}  // namespace

CMidiView::CMidiView(QWidget* parent) : CControlView(parent) {
  // Qt no longer clears the background, so paintEvent has to fill the whole area above the scroll
  // bar.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_tapButton = new QPushButton("Click Here", this);
  m_tapButton->setObjectName(QString::number(kTapButtonId));
  m_tapButton->setGeometry(200, 200, 75, 25);
  m_tapButton->setFocusPolicy(Qt::NoFocus);
  // Uses pressed rather than clicked, so that a tap is timed when the button goes down and not at
  // its release.
  QObject::connect(m_tapButton, &QPushButton::pressed, this, [this] { OnTap(); });
  m_scrollBar = new QScrollBar(Qt::Horizontal, this);
  m_scrollBar->setRange(0, 0);
  QObject::connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int v) {
    m_position = v;
    update();
  });
}

CMidiView::~CMidiView() {
  // The output must not report to a view that is gone.
  if (ModuleOutput().GetOwner() == GetSafeHwnd()) ModuleOutput().Stop();
}

CMidiDoc* CMidiView::GetMidiDoc() const { return static_cast<CMidiDoc*>(GetDocument()); }

void CMidiView::OnInitialUpdate() { update(); }

// With run false the caller only learns whether the command is known here; nothing is started or
// stopped.
bool CMidiView::OnCommand(UINT id, bool run) {
  switch (id) {
    case Cmd::kPlay:
      if (run) OnPlay();
      return true;
    case Cmd::kStop:
      if (run) OnStop();
      return true;
    case Cmd::kToStart:
    case Cmd::kPlayCurrent:
    case Cmd::kToEnd:
    case Cmd::kMetronome: return true;
    default: return false;
  }
}

void CMidiView::OnPlay() {
  CMidiDoc* doc = GetMidiDoc();
  if (!doc) return;
  CMidiOutput& out = ModuleOutput();
  // A playback that ended by itself leaves the output playing; PlayList's own stop would
  // empty what is queued here.
  out.Stop();
  out.ClearEvents();
  doc->QueueCountIn(out, 1);
  // These are ticks of the file without the count-in offset, so TapTick's results are file
  // positions too.
  m_startTicks.clear();
  for (const auto& track : doc->GetTracks()) {
    track->QueueTo(out, kCountInOffset, true);
    for (const CMidiFileEvent& n : track->GetNotes()) m_startTicks.push_back(n.m_tick);
  }
  // The output sorts its records stably, so the note starts arrive in this order.
  std::stable_sort(m_startTicks.begin(), m_startTicks.end());
  for (const auto& bar : doc->GetBars()) bar->QueueClicks(out, kCountInOffset);
  // Times of earlier runs stay in the document; this run's begin at these indexes. They must be
  // taken before PlayList, whose reports append to m_noteTimes.
  m_firstNoteTime = doc->m_noteTimes.size();
  m_firstTapTime = doc->m_tapTimes.size();
  m_played = true;
  out.PlayList(GetSafeHwnd(), kTempo);
  update();
}

void CMidiView::OnStop() { ModuleOutput().Stop(); }

void CMidiView::OnTap() {
  if (CMidiDoc* doc = GetMidiDoc()) doc->m_tapTimes.push_back(timeGetTime());
  update();
}

void CMidiView::ToggleZoom() {
  m_zoomX = m_zoomY = m_zoomX == 150 ? 75 : 150;
  update();
}

LRESULT CMidiView::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PLAYBACK_POS: {
      // The clock is read first so that later work does not delay the stamp. The k-th stamp of a
      // run belongs to m_startTicks[k].
      const DWORD now = timeGetTime();
      CMidiDoc* doc = GetMidiDoc();
      if (wParam == kNoteStartInfo && doc) {
        doc->m_noteTimes.push_back(now);
        // Taps of this run are placed by the note starts around them.
        if (m_played && m_firstTapTime < doc->m_tapTimes.size()) update();
      }
      return 0;
    }
    case WM_PLAYBACK_DONE:
      m_tapButton->setText("Start");
      update();
      return 0;
    default: return 0;
  }
}

std::int32_t CMidiView::TapTick(DWORD tapTime) const {
  const CMidiDoc* doc = GetMidiDoc();
  if (!doc || !m_played || m_firstNoteTime >= doc->m_noteTimes.size()) return -1;
  // While the run is still going there are fewer stamps than ticks; only complete pairs can be
  // measured.
  const std::size_t count = std::min(doc->m_noteTimes.size() - m_firstNoteTime, m_startTicks.size());
  if (count == 0) return -1;
  auto time = [&](std::size_t k) { return static_cast<double>(doc->m_noteTimes[m_firstNoteTime + k]); };
  auto tick = [&](std::size_t k) { return static_cast<double>(m_startTicks[k]); };
  const double msPerTick = CMidiOutput::MsPerTick(kTempo);
  const double t = tapTime;
  // Between two note starts that lie apart in time the tap is placed in proportion; before
  // the first or after the last at the player's tempo.
  const auto first = doc->m_noteTimes.begin() + static_cast<std::ptrdiff_t>(m_firstNoteTime);
  // The search needs ascending stamps. It finds the first start later than the tap, and k is the
  // one before it. For stamps 1000, 1000, 1500 and a tap at 1000, k is 1, the last note of the
  // chord.
  const auto after = std::upper_bound(first, first + static_cast<std::ptrdiff_t>(count), tapTime);
  const std::size_t k = after == first ? 0 : static_cast<std::size_t>(after - first) - 1;
  double result;
  if (t < time(0)) {
    result = tick(0) - (time(0) - t) / msPerTick;
  } else if (k + 1 < count && time(k + 1) > time(k)) {
    // With starts at 1000 and 1500 ms for ticks 0 and 120, a tap at 1250 ms gives 0 + 250 * 120 /
    // 500 = 60. The test above keeps the divisor from being zero.
    result = tick(k) + (t - time(k)) * (tick(k + 1) - tick(k)) / (time(k + 1) - time(k));
  } else {
    result = tick(k) + (t - time(k)) / msPerTick;
  }
  // A position before the file's start also becomes -1, as for a tap early in the count-in. The
  // cap keeps the value within 32 bits for the cast.
  return result < 0 ? -1 : static_cast<std::int32_t>(std::min(result, 2e9));
}

void CMidiView::OnPrepareDC(CDC& dc) const {
  // The mode comes first because the extents take effect only in a scalable mode, and the window
  // extent must precede the viewport extent in this one. The negative y extent makes y grow
  // upward, so positions below the top are negative: at zoom 75, y = -1000 lies 1000 * 75 / 1440,
  // about 52 pixels, down.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(m_zoomX, m_zoomY);
  dc.SetBkMode(TRANSPARENT);
}

void CMidiView::OnDraw(CDC& dc) {
  CMidiDoc* doc = GetMidiDoc();
  const int bars = doc ? static_cast<int>(doc->GetBars().size()) : 1;
  // The range is renewed at each paint because loading a file can change the bar count. Clamping
  // m_position next keeps the bar index below valid even when the new file is shorter.
  m_scrollBar->setRange(0, std::max(0, bars - 1));
  m_position = std::clamp(m_position, 0, std::max(0, bars - 1));
  CFont big, small;
  MusicFont(big, -1200);
  MusicFont(small, -300);
  CFont* old = dc.SelectObject(&big);
  CSize client(m_clientWidth, m_clientHeight);
  dc.DPtoLP(&client);
  for (int line = 0; line < 5; ++line) {
    dc.MoveTo(0, kFirstStaffY - 150 * line);
    dc.LineTo(client.cx, kFirstStaffY - 150 * line);
  }
  dc.TextOut(60, -550, kClef);
  dc.SelectObject(&small);
  if (doc) {
    int row = 0;
    for (const auto& track : doc->GetTracks()) {
      const int y = kFirstStaffY - kRowHeight * row;
      // At zoom 75 a height of 300 pixels is 5760 units, so drawing stops once -y exceeds 6760:
      // rows 0 to 5 are drawn, row 6 at -7000 is not.
      if (-y > std::abs(client.cy) + kRowHeight) break;  // the rows below the window
      int x = kFirstBarX;
      for (std::size_t b = static_cast<std::size_t>(m_position); b < doc->GetBars().size(); ++b) {
        track->DrawBar(dc, *doc->GetBars()[b], CPoint(x, y));
        x += doc->GetBars()[b]->m_width;
        if (x > client.cx) break;
      }
      if (!track->GetNotes().empty()) DrawTaps(dc, m_position, y, client.cx);
      ++row;
    }
  }
  // The old font goes back before big and small are destroyed at the end of the scope, so the DC
  // never holds a deleted font.
  dc.SelectObject(old);
}

void CMidiView::DrawTaps(CDC& dc, int firstBar, int rowY, int clientWidth) const {
  const CMidiDoc* doc = GetMidiDoc();
  if (!doc || !m_played) return;
  CPen pen(PS_SOLID, 30, kTapColor);
  CPen* old = dc.SelectObject(&pen);
  for (std::size_t i = m_firstTapTime; i < doc->m_tapTimes.size(); ++i) {
    const std::int32_t tick = TapTick(doc->m_tapTimes[i]);
    if (tick < 0) continue;
    const int bar = tick / CMidiBar::kLength;
    if (bar < firstBar || bar >= static_cast<int>(doc->GetBars().size())) continue;
    const CMidiBar& b = *doc->GetBars()[static_cast<std::size_t>(bar)];
    // Bars to the left are counted at this bar's width, so the mark meets the notes placed by
    // OnDraw's running sum as long as the bars are equally wide.
    const int x = NoteHeadX(kFirstBarX + (bar - firstBar) * b.m_width, b, tick) + 40;
    if (x > clientWidth) continue;
    dc.MoveTo(x, rowY + 60);
    dc.LineTo(x, rowY + 260);
  }
  dc.SelectObject(old);
}

void CMidiView::paintEvent(QPaintEvent*) {
  // An image of zero width or height would be null and could not be painted on, hence at least one
  // pixel each way.
  QImage image(QSize(m_clientWidth, m_clientHeight).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner scope ends the DC's use of the image before the image is copied to the widget.
    CImageDC dc(&image);
    OnPrepareDC(dc);
    OnDraw(dc);
  }
  QPainter(this).drawImage(0, 0, image);
}

void CMidiView::resizeEvent(QResizeEvent*) {
  const int bar = m_scrollBar->sizeHint().height();
  m_clientWidth = width();
  // The drawing area excludes the scroll bar, and OnDraw and paintEvent rely on these stored
  // sizes. For 500 by 200 pixels and a bar of 16, the height is 184 and the tap button lands at
  // 210, 154.
  m_clientHeight = std::max(0, height() - bar);
  m_scrollBar->setGeometry(0, m_clientHeight, width(), bar);
  m_tapButton->setGeometry(m_clientWidth / 2 - 40, m_clientHeight - 30, 80, 25);
  m_tapButton->update();
}

void CMidiView::contextMenuEvent(QContextMenuEvent*) { ToggleZoom(); }

}  // namespace qvxtools
