/*
 * Runs one song's window, made of three rows in a vertical splitter: the fret pane with a
 * changeable side pane, the score, and the piano roll with the velocity pane. OnCreateClient
 * builds the rows, LoadFrame adds the tempo and status bars, and the first layout waits until the
 * window is activated. Commands come in through the map filled by the constructor and change
 * either the panes or the song, whose views are then told to redraw. Tempo text runs both ways
 * between box and song, with m_settingTempoText keeping the two from answering each other. OnClose
 * stops playback before the window or the song goes.
 */
#include "app/child_frame.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <cstdlib>

#include "app/column_splitter.h"
#include "app/main_frame.h"
#include "app/tempo_speed_bar.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/placement.h"
#include "res/command_ids.h"
#include "views/fret_view.h"
#include "views/piano_roll_view.h"
#include "views/saved_loops_view.h"
#include "views/score_view.h"
#include "views/track_list_view.h"
#include "views/track_view.h"
#include "views/velocity_view.h"

namespace {
// The starting text of status panes 1 and 2, whose least width is that of sixteen letters n.
const char* const kSixteenBlanks = "                ";

}  // namespace

IEditorContext* CChildFrame::GetEditor() const { return dynamic_cast<CMainFrame*>(GetMDIFrame()); }

void CChildFrame::HandContext(CView* view) {
  // A view that is not a song pane is left alone. A null view is accepted too, which
  // OnCreateClient needs, as it calls this before testing what CreateView gave.
  if (auto* pane = dynamic_cast<CSongPane*>(view)) pane->SetSongContext(GetEditor(), this);
}

// Makes a pane with its document and context already set, so that both are there when
// OnInitialUpdate runs. The caller puts the view into a splitter.
template <class View>
View* CChildFrame::MakeView(CDocument* doc) {
  auto* v = new View;
  v->SetDocument(doc);
  HandContext(v);
  return v;
}

CChildFrame::CChildFrame() {
  m_commandMap.On(cmd::ShowRepeats, [this] { OnShowView(cmd::ShowRepeats); });
  m_commandMap.On(cmd::ShowTrackInfo, [this] { OnShowView(cmd::ShowTrackInfo); });
  m_commandMap.On(cmd::ShowPianoRoll, [this] { OnShowView(cmd::ShowPianoRoll); });
  // The check goes to the one command held in m_sideCommand, so at most one of them is checked.
  m_commandMap.OnUpdateRange(cmd::ShowRepeats, cmd::ShowPianoRoll,
                             [this](CCmdUI& ui) { ui.SetCheck(ui.m_nID == m_sideCommand ? 1 : 0); });
  m_commandMap.On(cmd::PianoRollView, [this] { OnPianoRollView(); });
  // The check follows the real height of the bottom row, so it also goes off when the row is
  // closed by other means than the command.
  m_commandMap.OnUpdate(cmd::PianoRollView,
                        [this](CCmdUI& ui) { ui.SetCheck(m_main && m_main->GetCurrentSize(2) > 0 ? 1 : 0); });
  m_commandMap.On(cmd::SongLoops, [this] { OnLoops(); });
  m_commandMap.OnUpdate(cmd::SongLoops, [this](CCmdUI& ui) {
    auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
    ui.Enable(doc && doc->IsEditing());
    ui.SetCheck(doc && doc->IsLoopPlay() ? 1 : 0);
  });
  m_commandMap.On(cmd::ToggleVoice, [this] { OnToggleVoice(); });
  m_commandMap.On(cmd::FingeringView, [] {});
  m_commandMap.On(cmd::FileClose, [this] { OnClose(); });
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(CCreateContext& context) {
  CDocument* doc = context.m_pCurrentDoc;
  m_main = new CColumnSplitter(Qt::Vertical, this);
  m_top = new CColumnSplitter(Qt::Horizontal);
  m_top->SetPane(0, MakeView<CFretView>(doc), kFretPaneWidth);
  // The side pane is made at once but with width 0, and HideColumn(1) at the end of this method
  // takes it out of sight.
  m_top->SetPane(1, MakeView<CTabPropertyView>(doc), 0);
  m_top->setStretchFactor(1, 1);
  m_bottom = new CColumnSplitter(Qt::Vertical);
  m_bottom->SetPane(0, MakeView<CPianoRollView>(doc), kPianoRollHeight);
  m_bottom->SetPane(1, MakeView<CVelocityView>(doc), kVelocityHeight);
  m_bottom->setStretchFactor(1, 1);
  CView* view = CreateView(context);
  HandContext(view);
  m_score = dynamic_cast<CQVX20View*>(view);
  if (!m_score) {
    // No splitter holds the view yet, so it is deleted here. It may also be null, which delete
    // accepts.
    delete view;
    return false;
  }
  m_main->SetPane(0, m_top, kTopRowIdeal);
  m_main->SetPane(1, m_score, kScoreRowIdeal);
  // The bottom row starts closed, with height 0; OnPianoRollView opens it.
  m_main->SetPane(2, m_bottom, 0);
  m_main->SetPaneInfo(0, kTopRowIdeal, kTopRowMin);
  // Once laid out, a resize of the window goes to the score row alone.
  m_main->setStretchFactor(1, 1);
  setCentralWidget(m_main);
  SetActiveView(m_score);
  m_trackInfo = nullptr;
  m_top->HideColumn(1);
  return true;
}

bool CChildFrame::LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) {
  if (!CMDIChildWnd::LoadFrame(mainFrame, menuId, context)) return false;
  m_tempoBar = new CTempoSpeedBar(this);
  if (!m_tempoBar->Create(this)) return false;
  QComboBox* tempo = m_tempoBar->GetTempoBox();
  // A pick from the list changes the text as well, so it can pass through both handlers. Changes
  // made by this class raise editTextChanged too, and the flag tested below keeps those out.
  QObject::connect(tempo, &QComboBox::activated, this, [this](int index) { OnTempoSelected(index); });
  QObject::connect(tempo, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!m_settingTempoText) OnTempoEdited(text);
  });

  m_statusBar = new CStatusBar(this);
  const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, res::IndicatorEditing};
  if (m_statusBar->Create(static_cast<QMainWindow*>(this)) && m_statusBar->SetIndicators(panes, 4)) {
    for (int i : {1, 2}) {
      m_statusBar->SetPaneText(i, kSixteenBlanks);
      QLabel* l = m_statusBar->GetPane(i);
      l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(16, 'n')));
    }
    m_statusBar->SetPaneText(3, "");
    // Room for the word and 8 pixels more is kept while the pane is empty, so the bar does not
    // shift when OnIdleUpdateBars writes it.
    m_statusBar->GetPane(3)->setMinimumWidth(m_statusBar->fontMetrics().horizontalAdvance("EDITING") + 8);
  }

  // Every song window takes the size of the last one closed.
  CRect saved = GetSavedWindowRect("TabFrame");
  GetSubWindow()->setWindowIcon(mainFrame->windowIcon());
  // Only the size is taken over, not the position. An empty saved rectangle leads to 760 by 520.
  if (saved.Width() > 0 && saved.Height() > 0) GetSubWindow()->resize(saved.Width(), saved.Height());
  else GetSubWindow()->resize(760, 520);
  return true;
}

int CChildFrame::GetFretPaneWidth() const { return m_top ? m_top->GetCurrentSize(0) : 0; }

void CChildFrame::SetStatusText(const CString& text, int pane) {
  // The bar is null until LoadFrame has made it; a text sent earlier is dropped.
  if (!m_statusBar) return;
  m_statusBar->SetPaneText(pane, text);
  // Painted at once, so the text shows even if the caller stays busy and does not return to the
  // event loop.
  if (QLabel* l = m_statusBar->GetPane(pane)) l->repaint();
}

CString CChildFrame::GetStatusText(int pane) const { return m_statusBar ? m_statusBar->GetPaneText(pane) : CString(); }

// A hidden column below 0 means that none is hidden.
bool CChildFrame::IsSidePaneShown() const { return m_top && m_top->GetHiddenColumn() < 0; }

void CChildFrame::RemoveSidePane() {
  // An active view that goes with the pane hands the activity to the score.
  QWidget* pane = m_top->GetPane(1);
  // Descendants count as well: with the track info shown, the active view can be the list or the
  // overview inside the nested splitter. The activity must move before the pane is deleted, or the
  // frame would keep a pointer to a deleted view.
  if (CView* active = GetActiveView(); active && pane && (active == pane || pane->isAncestorOf(active)))
    SetActiveView(m_score);
  m_top->DeletePane(1);  // with the track splitter and its views, when shown
  m_trackInfo = nullptr;
}

void CChildFrame::OnShowView(UINT command) {
  // Choosing the pane already in place returns here, so its views are not deleted and built again.
  if (command == m_sideCommand) return;
  m_top->ShowColumn();
  CDocument* doc = GetActiveDocument();
  // With no active document to go by, the score still knows which song the window shows.
  if (!doc && m_score) doc = m_score->GetDocument();
  if (command == cmd::ShowRepeats) {
    RemoveSidePane();
    auto* loops = MakeView<CTabPropertyView>(doc);
    // The new pane takes the ideal width the splitter holds for this column instead of a fixed
    // one.
    m_top->SetPane(1, loops, m_top->GetIdealSize(1));
    loops->show();
    // The view is made long after the window was loaded, so its first update has to be called by
    // hand.
    loops->OnInitialUpdate();
    SetActiveView(loops);
    m_top->RecalcLayout();
    // Set once the pane is in place, as the menu's check and the early return above both go by it.
    m_sideCommand = cmd::ShowRepeats;
  } else if (command == cmd::ShowTrackInfo) {
    RemoveSidePane();
    // The two views share a splitter of their own, which goes in as a single pane; RemoveSidePane
    // then drops both with one delete.
    auto* split = new CColumnSplitter(Qt::Horizontal);
    auto* list = MakeView<CQVX20InfoView>(doc);
    auto* overview = MakeView<CQVX20TrackView>(doc);
    split->SetPane(0, list, kTrackListWidth);
    split->SetPane(1, overview, kTrackOverviewWidth);
    split->setStretchFactor(1, 1);
    m_top->SetPane(1, split, m_top->GetIdealSize(1));
    m_trackInfo = split;
    split->show();
    list->OnInitialUpdate();
    overview->OnInitialUpdate();
    m_top->RecalcLayout();
    m_sideCommand = cmd::ShowTrackInfo;
  }
}

// Toggles the bottom row through the height asked for the score above it. If the row is open, the
// score asks for kScoreRowOut; if it is closed, the score gives up kPianoRollRoom pixels, down to
// 0 at the least.
void CChildFrame::OnPianoRollView() {
  if (m_main->GetCurrentSize(2) > 0) m_main->SetPaneInfo(1, kScoreRowOut, 0);
  else m_main->SetPaneInfo(1, std::max(0, m_main->GetCurrentSize(1) - kPianoRollRoom), 0);
  // The top row asks for the height it has now, so the new layout does not undo a dragged divider.
  // A row closed to 0 comes back at kTopRowIdeal.
  m_main->SetPaneInfo(0, m_main->GetCurrentSize(0) > 0 ? m_main->GetCurrentSize(0) : kTopRowIdeal, kTopRowMin);
  m_main->RecalcLayout();
}

void CChildFrame::OnLoops() {
  auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
  if (!doc) return;
  doc->SetLoopPlay(!doc->IsLoopPlay());
  doc->UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  // While the song is being edited, only the flag and the redraw change; the side pane stays as it
  // is.
  if (doc->IsEditing()) return;
  if (doc->IsLoopPlay()) {
    m_top->ShowColumn();
    doc->SelectLoop(nullptr);
  } else {
    m_top->HideColumn(1);
  }
}

// 0 gives 1 and 1 gives 0. Any other value, such as 2, also gives 0.
int CChildFrame::NextVoice(int voice) { return voice == 0 ? 1 : 0; }

void CChildFrame::OnToggleVoice() {
  auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
  if (!doc) return;
  doc->SetCurrentVoice(NextVoice(doc->GetCurrentVoice()));
  doc->UpdateAllViews(nullptr, UpdateHint::Notes);
}

// Reads a tempo from the box's text. "120.5 bpm" gives 120.5, while "abc" and "0.9" give no value
// and leave corrected untouched. Above kMaxTempo the result is kMaxTempo and corrected holds the
// text to show; within the range it is emptied. A null corrected is allowed.
std::optional<float> CChildFrame::TempoFromText(const QString& text, QString* corrected) {
  // As atof reads it: the leading number, 0 when there is none.
  const double value = std::atof(text.toLatin1().constData());
  // Written as "not at least 1" so that NaN, which atof reads from the text "nan", is refused as
  // well.
  if (!(value >= 1.0)) return std::nullopt;
  if (value > kMaxTempo) {
    // This text has to agree with kMaxTempo; change the two together.
    if (corrected) *corrected = "500.0";
    return kMaxTempo;
  }
  if (corrected) corrected->clear();
  return static_cast<float>(value);
}

void CChildFrame::SetSongTempo(float tempo) {
  if (auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument())) doc->SetTempo(tempo);
}

void CChildFrame::OnTempoSelected(int index) {
  QComboBox* box = m_tempoBar->GetTempoBox();
  // A negative index names no list item, so the box's own text is read with the checks for typed
  // text. The list's entries skip those checks.
  if (index < 0) {
    OnTempoEdited(box->currentText());
    return;
  }
  SetSongTempo(static_cast<float>(std::atof(box->itemText(index).toLatin1().constData())));
}

void CChildFrame::OnTempoEdited(const QString& text) {
  QString corrected;
  const std::optional<float> tempo = TempoFromText(text, &corrected);
  // A text that is no tempo yet, such as an emptied box, leaves the song's tempo alone while the
  // user types.
  if (!tempo) return;
  if (!corrected.isEmpty()) {
    QComboBox* box = m_tempoBar->GetTempoBox();
    // The box tells of its own text change; that must not come back here.
    m_settingTempoText = true;
    box->setEditText(corrected);
    // Selected so that the next digit typed replaces the corrected text instead of adding to it.
    if (box->lineEdit()) box->lineEdit()->selectAll();
    m_settingTempoText = false;
  }
  SetSongTempo(*tempo);
}

void CChildFrame::ShowTempo(const QString& text, float preset0, float preset1) {
  if (!m_tempoBar) return;
  // This text comes from the song, so the box's change signal must not set it on the song again.
  m_settingTempoText = true;
  m_tempoBar->GetTempoBox()->setEditText(text);
  m_settingTempoText = false;
  m_tempoBar->SetSpeedPreset(0, preset0);
  m_tempoBar->SetSpeedPreset(1, preset1);
}

void CChildFrame::keyPressEvent(QKeyEvent* event) {
  // Keys the views leave to the window: Space plays; w h q e s r choose note values.
  static constexpr struct {
    int key;
    UINT command;
  } kDurations[] = {{Qt::Key_W, cmd::WholeNote},  {Qt::Key_H, cmd::HalfNote},      {Qt::Key_Q, cmd::QuarterNote},
                    {Qt::Key_E, cmd::EighthNote}, {Qt::Key_S, cmd::SixteenthNote}, {Qt::Key_R, cmd::ThirtySecondNote}};
  // Ctrl and Alt combinations go to the base class, so Ctrl+S does not choose a sixteenth note.
  // Shift is not tested: a capital letter works like a small one.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    CMDIChildWnd::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Space) {
    // Posted, so playing starts after this key event has been dealt with.
    PostCommand(cmd::Play);
    return;
  }
  for (const auto& d : kDurations)
    if (event->key() == d.key) {
      if (auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame())) main->SelectDuration(d.command);
      return;
    }
  CMDIChildWnd::keyPressEvent(event);
}

void CChildFrame::ActivateFrame() {
  CMDIChildWnd::ActivateFrame();
  // Only the first activation lays the window out; later ones keep the sizes the user has set.
  if (!m_activated) {
    m_activated = true;
    // Laid out once the window has its size; from then on resizing it changes only the
    // score row.
    QTimer::singleShot(0, this, [this] {
      if (!m_main) return;
      m_main->RecalcLayout();
      m_main->SetLayoutByIdeal(false);
    });
  }
}

void CChildFrame::OnMDIActivate() {
  CMDIChildWnd::OnMDIActivate();
  // The editing bars follow the song that has the focus.
  auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame());
  auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
  // A window without a song leaves the bars as they are.
  if (main && doc) main->ShowEditBars(doc->IsEditing());
}

void CChildFrame::OnIdleUpdateBars() {
  if (m_tempoBar && m_tempoBar->isVisible()) m_tempoBar->OnUpdateCmdUI(*this);
  if (!m_statusBar) return;
  m_statusBar->OnUpdateCmdUI(*this);
  auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
  const CString editing = doc && doc->IsEditing() ? "EDITING" : "";
  // Compared first, because this runs on idle and writing the same text each time would be wasted
  // work.
  if (m_statusBar->GetPaneText(3) != editing) m_statusBar->SetPaneText(3, editing);
}

void CChildFrame::OnClose() {
  if (auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame())) {
    CDocument* doc = GetActiveDocument();
    // Asked before anything is stopped, so a refusal leaves both window and playback untouched.
    if (doc && !doc->CanCloseFrame(this)) return;
    // Closing a song window stops playback, and the song that played knows it stopped.
    if (CMidiOutput* out = main->GetMidiOutput(); out && out->IsPlaying()) out->Stop();
    // The song that plays may belong to another window, so it is taken from the main frame, not
    // from this window's document.
    if (CQVX20Doc* playing = main->GetPlaybackDocument(); playing && playing->IsPlaying()) {
      playing->SetPlaying(FALSE);
      playing->UpdateAllViews(nullptr, UpdateHint::Transport);
    }
    // Comes before the song is closed, so the main frame can let go of it while it still exists.
    main->ReleasePlaybackTarget(dynamic_cast<CQVX20Doc*>(doc));
    // Saved while the window still has its size, under the name LoadFrame reads for the next song
    // window.
    SaveWindowPlacement(this, "TabFrame");
    if (doc) {
      // A view in another frame means the song has a second window. Then only this window is
      // destroyed and the song stays open; with no such view the song itself is closed.
      bool other = false;
      for (CViewLink* v : doc->GetViews())
        if (v->GetParentFrameTarget() != this) other = true;
      if (!other) {
        // This window may be gone after the call, so what follows uses the local main and no
        // member.
        doc->OnCloseDocument();
        // With no window left to activate, OnMDIActivate will not come to set the editing bars, so
        // they are hidden here.
        if (main->MDIGetActive() == nullptr) main->ShowEditBars(FALSE);
        return;
      }
    }
    DestroyFrame();
    return;
  }
  // Reached only when the outer frame is not a CMainFrame, and so has no playback to stop here.
  CMDIChildWnd::OnClose();
}
