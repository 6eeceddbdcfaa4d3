/*
 * Shows a chord library as a grid and edits it. ApplyFilter turns the library's chords into
 * m_shown, a sorted list of raw pointers that painting, clicking and the commands all index.
 * ChordGridLayout supplies one mapping for drawing and for hit testing, so the two agree. The
 * selection is held twice, as the index m_selected and as a state in the chord, and the state is
 * what lets ApplyFilter find the chord again after sorting. Code that removes chords must empty
 * m_shown first and rebuild it afterwards.
 */
#include "dialogs/chord_library_wnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "dialogs/chord_edit_dlg.h"
#include "dialogs/library_info_dlg.h"
#include "model/document.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/painter_device.h"
#include "platform/ui/drag_data.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/win_app.h"

namespace {
// One pixel is 1440 / 75 = 19.2 logical units.
constexpr int kLogicalInch = 1440, kPixelsPerInch = 75;
// This logical point falls on pixel (0, 0), so a chord drawn at logical (0, 0) starts about 3
// pixels from the left and 10 from the top.
constexpr int kOriginX = -60, kOriginY = 200;
constexpr int kPageRows = 3;
constexpr int kSelectionMargin = 5;

// A DC that only maps.
struct MappingDC : CDC {
  MappingDC() { ChordGridLayout::PrepareDC(*this); }
};
}  // namespace

// Order matters as in GDI: extents take effect just in a scalable map mode, and an isotropic mode
// wants the window extent before the viewport extent. The negative height makes y grow upwards, so
// rows further down have lower y.
void ChordGridLayout::PrepareDC(CDC& dc) {
  dc.SetBkMode(TRANSPARENT);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(kLogicalInch, -kLogicalInch);
  dc.SetViewportExt(kPixelsPerInch, kPixelsPerInch);
  dc.SetWindowOrg(kOriginX, kOriginY);
}

// Pixel (100, 50) becomes x = 100 * 19.2 - 60 = 1860 and y = 200 - 50 * 19.2 = -760.
CPoint ChordGridLayout::ToLogical(CPoint device) {
  MappingDC dc;
  dc.DPtoLP(&device);
  return device;
}

CRect ChordGridLayout::ToDevice(CRect logical) {
  MappingDC dc;
  dc.LPtoDP(&logical);
  return logical;
}

// Fits as many columns of at least kMinCell as the width allows, then widens them to fill it. A
// client of 300 by 200 pixels is 5760 by 3840 units: 5 columns of 1152, a row pitch of 1382 and
// 3840 / 1332 + 1 = 3 rows, the extra one for a row cut off at the bottom.
ChordGridLayout ChordGridLayout::FromClient(CSize client) {
  MappingDC dc;
  dc.DPtoLP(&client);
  ChordGridLayout l;
  // The mapping flips y, so a converted height can come out negative.
  const int width = std::abs(static_cast<int>(client.cx));
  const int height = std::abs(static_cast<int>(client.cy));
  l.columns = width / kMinCell;
  // Below two columns the other fields stay 0. Callers must check Draws before they divide by
  // cellWidth or rowPitch.
  if (!l.Draws()) return l;
  l.cellWidth = width / l.columns;
  l.rows = height / (l.cellWidth + kRowGap) + 1;
  l.rowPitch = static_cast<int>(1.2 * l.cellWidth);
  return l;
}

int ChordGridLayout::HitIndex(CPoint device, int topRow, int shownCount) const {
  // A grid too narrow to draw has no cells to hit.
  if (shownCount <= 0 || !Draws()) return -1;
  // In a grid of 5 columns, cell width 1152 and pitch 1382, pixel (100, 100) is logical (1860,
  // -1720), which is column 1 and row 1. With topRow 2 the index is (1 + 2) * 5 + 1 = 16, and with
  // 12 chords shown it is clamped to 11.
  const CPoint p = ToLogical(device);
  const int column = std::clamp(static_cast<int>(p.x) / cellWidth, 0, columns - 1);
  const int row = std::max(0, static_cast<int>(p.y) / -rowPitch);
  const long long index = (static_cast<long long>(row) + topRow) * columns + column;
  return static_cast<int>(std::clamp<long long>(index, 0, shownCount - 1));
}

const std::vector<const char*>& ChordRootNames() {
  // RootRank uses the position in this list as the sort rank, so reordering it reorders the grid
  // too.
  static const std::vector<const char*> roots = {"All", "C",  "C+", "D-", "D", "D+", "E-", "E",  "F",
                                                 "F+",  "G-", "G",  "G+", "A-", "A", "A+", "B-", "B"};
  return roots;
}

bool ChordFilter::Passes(const CQVXChord& chord) const {
  const CString name = chord.GetName();
  if (root != "All") {
    if (name.compare(0, root.size(), root) != 0) return false;
    // "C" does not take the "C+" and "C-" chords.
    if (root.size() == 1 && name.size() > 1 && (name[1] == '+' || name[1] == '-')) return false;
  }
  if (family >= 0 && chord.GetFamily() != family) return false;
  // The extension may stand anywhere in the name: "7" takes both "C7" and "Cmaj7".
  if (extension != "All" && name.find(extension) == std::string::npos) return false;
  return true;
}

namespace {
// The root's place in the root list and the length of the root; names without one last.
std::pair<int, std::size_t> RootRank(const CString& name) {
  const auto& roots = ChordRootNames();
  // Two characters are tried before one, so "C+m7" ranks under "C+" and not "C". "C-7" has no
  // two-character root in the list and falls back to "C", with "-7" as the rest.
  for (std::size_t len : {std::size_t{2}, std::size_t{1}}) {
    if (name.size() < len) continue;
    const std::string_view head(name.data(), len);
    // Starts at 1 because "All" is a filter choice and not a root.
    for (std::size_t i = 1; i < roots.size(); ++i)
      if (head == roots[i]) return {static_cast<int>(i), len};
  }
  return {static_cast<int>(roots.size()), 0};
}
}  // namespace

// "C7" sorts before "Cm7", since the roots are equal and "7" comes before "m7". A name without a
// root has root length 0, so its whole text is compared.
bool ChordNameLess(const CString& a, const CString& b) {
  const auto [ra, la] = RootRank(a);
  const auto [rb, lb] = RootRank(b);
  if (ra != rb) return ra < rb;
  return std::string_view(a).substr(la) < std::string_view(b).substr(lb);
}

CChordLibraryWnd::CChordLibraryWnd(QWidget* parent) : QWidget(parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)) {
  m_scrollBar->setRange(0, 0);
  connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) { OnScroll(action); });
  // While the thumb is dragged OnScroll ignores the moves; the grid jumps to the new row once on
  // release.
  connect(m_scrollBar, &QScrollBar::sliderReleased, this, [this] {
    m_topRow = m_scrollBar->value();
    update();
  });
  // Render fills the whole area beside the scroll bar, so Qt need not clear the background before
  // each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CChordLibraryWnd::~CChordLibraryWnd() = default;

QSize CChordLibraryWnd::ClientSize() const {
  return QSize(std::max(0, width() - m_scrollBar->sizeHint().width()), height());
}

ChordGridLayout CChordLibraryWnd::GetLayout() const {
  const QSize c = ClientSize();
  return ChordGridLayout::FromClient(CSize(c.width(), c.height()));
}

CQVX20Doc* CChordLibraryWnd::ChordDocument() {
  if (CMDIFrameWnd* main = AfxGetMainWnd())
    if (auto* doc = dynamic_cast<CQVX20Doc*>(main->GetActiveDocument())) return doc;
  if (!m_scratch) m_scratch = std::make_unique<CQVX20Doc>('s');
  return m_scratch.get();
}

bool CChordLibraryWnd::LoadLibrary(const std::string& path, bool replace) {
  m_library.SetDocument(ChordDocument());
  m_lastRead = m_library.ReadLibraryFile(path, replace);
  if (m_lastRead != CChordLibrary::ReadResult::Read) AfxMessageBox(CChordLibrary::ReadMessage(m_lastRead), MB_ICONEXCLAMATION);
  // Runs after a failed read too, so m_shown matches what the library then holds.
  ApplyFilter();
  return m_library.GetChordCount() > 0;
}

bool CChordLibraryWnd::SaveLibrary(const std::string& path) {
  return m_library.SaveLibrary(path) == CChordLibrary::SaveResult::Saved;
}

void CChordLibraryWnd::ClearLibrary() {
  // The pointers go before the chords they point to.
  m_shown.clear();
  m_library.Clear();
  ApplyFilter();
}

void CChordLibraryWnd::ApplyFilter() {
  m_shown.clear();
  for (int i = 0; i < m_library.GetChordCount(); ++i) {
    CQVXChord* c = m_library.GetChord(i);
    if (m_filter.Passes(*c)) m_shown.push_back(c);
    // A hidden chord loses its selection, so that only one chord ever shows selected.
    else if (c->GetSelectState() != 0) c->Select(0);
  }
  m_topRow = 0;
  // The stable sort keeps chords of equal name in library order.
  std::stable_sort(m_shown.begin(), m_shown.end(),
                   [](const CQVXChord* a, const CQVXChord* b) { return ChordNameLess(a->GetName(), b->GetName()); });
  // With no chord marked as selected the index rests on 0, so the commands act on the first shown
  // chord although it is not drawn as selected.
  m_selected = 0;
  for (std::size_t i = 0; i < m_shown.size(); ++i)
    if (m_shown[i]->GetSelectState() == static_cast<int>(SelectState::Chord)) {
      m_selected = static_cast<int>(i);
      break;
    }
  UpdateScrollRange();
  update();
}

// Null when the shown list is empty, even though m_selected is then 0.
CQVXChord* CChordLibraryWnd::GetSelectedChord() const {
  return m_selected >= 0 && m_selected < static_cast<int>(m_shown.size()) ? m_shown[static_cast<std::size_t>(m_selected)]
                                                                          : nullptr;
}

void CChordLibraryWnd::UpdateScrollRange() {
  // m_lastColumns starts at 1, before the first layout; the grid does not draw with fewer than two
  // columns.
  const int columns = std::max(m_lastColumns, 2);
  // 23 chords in 5 columns give 4 full rows and a range of 0 to 3; at 3 the last, partly filled
  // row follows the top one.
  const int rows = static_cast<int>(m_shown.size()) / columns;
  m_scrollBar->setRange(0, std::max(0, rows - 1));
  m_scrollBar->setPageStep(kPageRows);
  m_scrollBar->setValue(std::min(m_topRow, m_scrollBar->maximum()));
}

QImage CChordLibraryWnd::Render() {
  const QSize size = ClientSize();
  // An image with a zero side would be null and could not be painted on, hence the minimum of one
  // pixel.
  QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  CImageDC dc(&image);
  // Given in pixels, so it must precede PrepareDC. Starting at 1 leaves a line of window colour at
  // the top and left.
  dc.FillSolidRect(1, 1, image.width() - 1, image.height() - 1, RGB(255, 255, 255));
  CQVX20Doc* doc = ChordDocument();
  dc.SelectStockObject(BLACK_BRUSH);
  ChordGridLayout::PrepareDC(dc);
  const ChordGridLayout layout = GetLayout();
  if (!layout.Draws()) return image;
  // The scroll range counts rows, so it is worked out again when the column count changes.
  if (layout.columns != m_lastColumns) {
    m_lastColumns = layout.columns;
    UpdateScrollRange();
  }
  const long long first = static_cast<long long>(m_topRow) * layout.columns;
  for (int i = 0; i < layout.columns * layout.rows && first + i < static_cast<long long>(m_shown.size()); ++i) {
    CQVXChord* chord = m_shown[static_cast<std::size_t>(first + i)];
    // The active song can change between paints, so the document is set anew each time.
    chord->SetDocument(doc);
    const CPoint at = layout.CellOrigin(i);
    chord->DrawWithTuning(&dc, at.x, at.y, &m_library.m_tuning);
  }
  return image;
}

void CChordLibraryWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), Render());
}

void CChordLibraryWnd::resizeEvent(QResizeEvent*) {
  const int bar = m_scrollBar->sizeHint().width();
  m_scrollBar->setGeometry(width() - bar, 0, bar, height());
  const ChordGridLayout layout = GetLayout();
  if (layout.Draws()) m_lastColumns = layout.columns;
  UpdateScrollRange();
}

// The old chord is cleared before the new one is marked, so choosing the same index again leaves
// it selected.
void CChordLibraryWnd::SelectIndex(int index) {
  if (CQVXChord* old = GetSelectedChord()) old->Select(0);
  m_selected = index;
  if (CQVXChord* chord = GetSelectedChord()) chord->Select(static_cast<int>(SelectState::Chord));
}

int CChordLibraryWnd::ClickAt(QPoint point) {
  const int index = GetLayout().HitIndex(CPoint(point.x(), point.y()), m_topRow, static_cast<int>(m_shown.size()));
  if (index < 0) return -1;
  SelectIndex(index);
  // HitIndex returned an index within m_shown, so there is a selected chord here. A click beyond
  // the last chord plays the last one.
  GetSelectedChord()->Play();
  update();
  return index;
}

std::vector<std::uint8_t> CChordLibraryWnd::SelectedDragPayload() const {
  const CQVXChord* chord = GetSelectedChord();
  return chord ? chord->WriteDragPayload() : std::vector<std::uint8_t>{};
}

void CChordLibraryWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_dragArmed = ClickAt(event->position().toPoint()) >= 0;
  m_pressPoint = event->position().toPoint();
}

void CChordLibraryWnd::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)) return;
  // Distances are summed over both axes: 6 pixels right and 5 down count as 11. Shorter moves
  // remain a plain click.
  if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return;
  // Disarmed before the drop loop starts, so one press starts at most one drag.
  m_dragArmed = false;
  const std::vector<std::uint8_t> payload = SelectedDragPayload();
  // Whatever the drop does, the chord stays in the library.
  if (!payload.empty()) DoDragDrop(this, kDragFormat, payload, DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

void CChordLibraryWnd::mouseReleaseEvent(QMouseEvent*) { m_dragArmed = false; }

void CChordLibraryWnd::OnScroll(int action) {
  const int max = m_scrollBar->maximum();
  int top = m_topRow;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: if (top > 0) --top; break;
    case QAbstractSlider::SliderSingleStepAdd: if (top < max) ++top; break;
    case QAbstractSlider::SliderPageStepSub: if (top > 0) top = std::max(0, top - kPageRows); break;
    case QAbstractSlider::SliderPageStepAdd: if (top < max) top += kPageRows; break;
    default: return;
  }
  // Qt raises actionTriggered before the bar takes its new value, so the position set here
  // replaces the step Qt had worked out.
  m_scrollBar->setSliderPosition(std::min(top, max));
  if (top == m_topRow) return;
  m_topRow = top;
  update();
}

void CChordLibraryWnd::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units, positive when turned away from the user: 240 scrolls up two
  // rows, -360 down three.
  const int steps = event->angleDelta().y() / 120;
  for (int i = 0; i < std::abs(steps); ++i)
    OnScroll(steps > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

bool CChordLibraryWnd::OnCommand(UINT id) {
  switch (id) {
    case cmd::ChordNew: OnNewChord(); return true;
    case cmd::ChordEdit: OnEditChord(); return true;
    case cmd::ChordCopy: OnCopyChord(); return true;
    case cmd::ChordDelete: OnDeleteChord(); return true;
    case cmd::LibraryInfo: OnLibraryInfo(); return true;
    default: return false;
  }
}

// The dialog works on the chord passed in, so callers hand over a new chord or a copy and leave
// the library untouched on cancel.
bool CChordLibraryWnd::EditChord(CQVXChord& chord, bool showStyle) {
  // The song of the last paint may be closed by now.
  CQVX20Doc* doc = ChordDocument();
  chord.SetOwnerDocument(doc);
  CChordEditDlg dlg(this);
  dlg.SetDocument(doc);
  // Library chords are edited in the library's tuning, as the grid draws them.
  dlg.SetTuning(m_library.m_tuning);
  dlg.SetChord(&chord);
  dlg.ShowFingeringStyle(showStyle);
  return dlg.DoModal() == IDOK;
}

void CChordLibraryWnd::OnNewChord() {
  auto chord = std::make_unique<CQVXChord>();
  chord->SetOwnerDocument(ChordDocument());
  if (EditChord(*chord, true)) {
    // The library takes ownership before the list is rebuilt. A new chord that fails the current
    // filters is stored but not shown.
    m_library.AddChord(std::move(chord));
    ApplyFilter();
    m_library.SetModified();
  }
  update();
}

void CChordLibraryWnd::OnEditChord() {
  CQVXChord* selected = GetSelectedChord();
  if (!selected) return;
  CQVXChord copy;
  copy.CopyFrom(*selected);
  if (EditChord(copy, false)) {
    // The result is copied into the existing object, so the pointers in m_shown stay valid. The
    // list is not sorted again, so a renamed chord keeps its place until the next ApplyFilter.
    selected->CopyFrom(copy);
    m_library.SetModified();
  }
  update();
}

void CChordLibraryWnd::OnCopyChord() {
  const CQVXChord* selected = GetSelectedChord();
  if (!selected) return;
  auto copy = std::make_unique<CQVXChord>();
  copy->CopyFrom(*selected);
  // Two marked chords would leave ApplyFilter to pick the first it meets, so the copy starts
  // unmarked.
  copy->Select(0);
  if (EditChord(*copy, false)) {
    m_library.AddChord(std::move(copy));
    ApplyFilter();
    m_library.SetModified();
  }
  update();
}

void CChordLibraryWnd::OnDeleteChord() {
  CQVXChord* selected = GetSelectedChord();
  if (!selected) {
    AfxMessageBox("You must select a chord to be deleted first.", MB_ICONEXCLAMATION);
    return;
  }
  // Emptied before the removal so that no pointer to the deleted chord remains; ApplyFilter fills
  // it again.
  m_shown.clear();
  m_library.RemoveChord(selected);
  m_selected = 0;
  m_library.SetModified();
  ApplyFilter();
}

void CChordLibraryWnd::OnLibraryInfo() {
  CLibraryInfoDlg dlg(this);
  dlg.m_title = m_library.m_title;
  dlg.m_creator = m_library.m_creator;
  dlg.m_description = m_library.m_description;
  // The dialog edits its own copies of the texts, so a cancel changes nothing.
  if (dlg.DoModal() != IDOK) return;
  m_library.m_title = dlg.m_title;
  m_library.m_creator = dlg.m_creator;
  m_library.m_description = dlg.m_description;
  m_library.SetModified();
}
