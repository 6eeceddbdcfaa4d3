/*
 * Runs the main window: it builds the toolbars and status bar, routes commands, owns the MIDI
 * output and input, and passes playback messages on to the song being played. Commands reach their
 * handlers through a map filled in the constructor, whose update handlers also set check marks,
 * enabled states and the clock texts. The song commands look up the active document when they run,
 * while playback goes to a separately registered document, which may be another one. Closing asks
 * its questions first, then saves settings, closes the documents and destroys the frame.
 */
#include "app/main_frame.h"

#include <QApplication>
#include <ctime>
#include <QCursor>
#include <utility>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QTime>
#include <QToolButton>

#include "app/app_song_services.h"
#include "app/browser_frame.h"
#include "app/browser_view.h"
#include "app/child_frame.h"
#include "app/column_splitter.h"
#include "app/qvx20_app.h"
#include "app/tool_symbols.h"
#include "app/toolbar_art.h"
#include "dialogs/chord_edit_dlg.h"
#include "dialogs/chord_library_dlg.h"
#include "dialogs/countdown_timer.h"
#include "dialogs/metronome_dlg.h"
#include "dialogs/settings_sheets.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "model/note.h"
#include "model/symbols/symbol.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/placement.h"
#include "platform/ui/resources.h"
#include "platform/ui/splash.h"
#include "platform/ui/ui_text.h"
#include "res/command_ids.h"
#include "views/page_view.h"
#include "views/score_view.h"

// CreateBars indexes this table with the Bar value, so the rows must stay in the order of that
// enumeration.
const CMainFrame::BarInfo CMainFrame::kBars[kBarCount] = {
    {"Main Toolbar", res::MainFrame, bar::Main},       {"Tab Edit", res::TabEditBar, bar::TabEdit},
    {"Main Editing", res::MainEditingBar, bar::MainEditing}, {"Dynamics", res::DynamicsBar, bar::Dynamics},
    {"Notes", res::NotesBar, bar::Notes},              {"Notes 2", res::Notes2Bar, bar::Notes2},
    {"Bar Symbols 1", res::BarSymbols1Bar, bar::BarSymbols1}, {"Graphics", res::GraphicsBarRes, bar::Graphics},
    {"Fingerings", res::FingeringsBar, bar::Fingerings},
};

namespace {
// Button styles set at creation: (bar, first, last, excluded indexes, wrap rule).
void SetBarStyles(CToolBarEx& bar, CMainFrame::Bar which) {
  auto check = [&](int i, bool wrap) { bar.SetButtonStyle(i, TBBS_CHECKBOX | (wrap ? TBBS_WRAPPED : 0)); };
  switch (which) {
    case CMainFrame::Dynamics:
      // Wrapping after each odd index gives four rows of two buttons: 0 and 1, 2 and 3, 4 and 5, 6
      // and 7.
      for (int i = 0; i <= 7; ++i) check(i, i % 2 == 1);
      break;
    case CMainFrame::Notes:
      // The skipped indexes, here 4, 9 and 12, keep the style they got when the toolbar was
      // loaded.
      for (int i = 0; i <= 13; ++i)
        if (i != 4 && i != 9 && i != 12) check(i, true);
      break;
    case CMainFrame::Notes2:
      for (int i = 0; i <= 8; ++i)
        if (i != 4) check(i, true);
      break;
    case CMainFrame::BarSymbols1:
      for (int i : {0, 1, 2, 3, 4, 6}) check(i, false);
      break;
    case CMainFrame::Graphics:
      for (int i = 0; i <= 3; ++i) check(i, i == 1 || i == 3);
      break;
    case CMainFrame::Fingerings:
      for (int i = 0; i <= 20; ++i)
        if (i != 2 && i != 9 && i != 15) check(i, false);
      break;
    default:
      break;
  }
}

// The six bars with shown flags, and the commands that toggle them.
struct Toggle {
  UINT command;
  CMainFrame::Bar bar;
};
// Command and bar names do not match one to one: BarSymbolsBar toggles the Dynamics bar, and
// BarSymbols2Bar toggles BarSymbols1.
constexpr Toggle kToggles[] = {
    {cmd::NoteSymbolsBar, CMainFrame::Notes},     {cmd::NoteSymbols2Bar, CMainFrame::Notes2},
    {cmd::BarSymbolsBar, CMainFrame::Dynamics},   {cmd::BarSymbols2Bar, CMainFrame::BarSymbols1},
    {cmd::FingeringBar, CMainFrame::Fingerings},  {cmd::GraphicsBar, CMainFrame::Graphics},
};

bool CtrlDown() {
  // An override, when set, takes the place of the real keyboard state.
  if (CMainFrame::s_ctrlOverride) return *CMainFrame::s_ctrlOverride;
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}
}  // namespace

CMainFrame::CMainFrame() {
  // OnClose writes this value back, so the choice lasts from one run to the next; without a stored
  // value it is off.
  m_tools.SetAutoReturn(GetProfileInt("Settings", "AutoReturn", 0) != 0);
  m_tools.m_showCaret = [](bool) {};  // the score view's caret arrives with the view
  RegisterCommands();
  InstallChordDialogs();
}

CMainFrame::~CMainFrame() {
  // The metronome's clicks use the output: they end first.
  delete m_pMetronome.data();
  // Another output may have been set for note previews since LoadFrame; only this frame's own
  // entry is withdrawn.
  if (GetNotePreviewOutput() == m_pMidiOutput) SetNotePreviewOutput(nullptr);
  if (m_pMidiOutput) m_pMidiOutput->Stop();
  // m_pMidiOutput only points at an output, either the one in m_ownOutput or one lent by the
  // application in PlayNote. It is cleared before the owned one is freed so that it does not
  // dangle.
  m_pMidiOutput = nullptr;
  m_ownOutput.reset();
  m_midiInput.reset();
}

// Builds the window in a fixed order: the base frame, the bars, the MIDI devices, and then the
// stored bar positions, which need the bars to exist. A false result from the base frame ends it
// before any of that is made.
bool CMainFrame::LoadFrame(UINT resourceId) {
  if (!CMDIFrameWnd::LoadFrame(resourceId)) return false;
  setWindowIcon(ToolbarArt::ProgramIcon());
  resize(1100, 760);
  CreateBars();
  CreateStatusBar();
  // Output and input: devices chosen, neither opened.
  m_ownOutput = std::make_unique<CMidiOutput>();
  m_pMidiOutput = m_ownOutput.get();
  m_pMidiOutput->SetOwner(GetSafeHwnd());
  SetNotePreviewOutput(m_pMidiOutput);
  m_midiInput = std::make_unique<CMidiInput>(GetSafeHwnd());
  CQVX20App* app = GetQVX20App();
  // Without an application object the device is -1.
  m_pMidiOutput->SetDevice(app ? app->GetMidiDevice() : -1);
  m_midiInput->SetDevice(0, true);
  m_midiInput->GetDeviceName();
  // Bar positions from the profile; each start shows only the main toolbar.
  LoadBarState("Control Bars");
  m_bars[MainBar]->show();
  ShowEditBars(FALSE);
  CStartupSplash::ShowSplash(this);
  // The end of the desktop session saves the placement, as closing does.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveWindowPlacement(this, "MainFrm"); });
  return true;
}

void CMainFrame::CreateBars() {
  ToolbarArt::Install();
  // Creation order differs from the member order.
  const Bar order[] = {MainBar, TabEdit, BarSymbols1, MainEditing, Dynamics, Notes, Notes2, Graphics, Fingerings};
  // Makes each bar in turn and stores it under its Bar value. The order of the calls matters for
  // docking, since a break starts a new row for the bars that are added after it.
  for (Bar b : order) {
    // The symbol bars dock in rows of their own below the main row.
    if (b == Dynamics || b == Graphics) addToolBarBreak(Qt::TopToolBarArea);
    auto bar = std::make_unique<CToolBarEx>();
    Qt::ToolBarArea area = b == TabEdit ? Qt::LeftToolBarArea : Qt::TopToolBarArea;
    bar->CreateEx(this, kBars[b].barId, area);
    if (!bar->LoadToolBar(kBars[b].resourceId)) {
      // The bar is taken out of the frame before the unique_ptr deletes it at the end of this
      // pass. Its m_bars entry stays null, which is why other methods test the entry before using
      // it.
      removeToolBar(bar.get());
      continue;  // a bar without its resource is left out
    }
    bar->setWindowTitle(kBars[b].caption);
    SetBarStyles(*bar, b);
    if (b != MainBar) bar->hide();
    m_bars[b] = std::move(bar);
  }
}

void CMainFrame::CreateStatusBar() {
  m_statusBar.Create(this);
  const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
                             res::StringDate, res::StringTime};
  // The position in this array is the pane number: 0 is the message pane, 4 the date and 5 the
  // time, as stored below.
  m_statusBar.SetIndicators(indicators, 6);
  m_datePane = 4;
  m_timePane = 5;
  // Return to Note / Stay on Symbol over the right end of the message pane.
  auto make = [this](UINT id, bool ret) {
    // The status bar is the parent and so owns the button.
    auto* b = new QToolButton(&m_statusBar);
    // A click flips the button's own check mark, whatever the setting is. OnIdleUpdate sets both
    // marks again from the tool state, so the pair ends up right even after a click on the one
    // already checked.
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIcon(ToolbarArt::ReturnButtonIcon(ret));
    b->setIconSize(QSize(14, 12));
    b->setFixedSize(18, 16);
    CString tip = CResources::GetSubString(AfxLoadString(id), 1);
    b->setToolTip(QString::fromStdString(Cp1252ToUtf8(tip)));
    connect(b, &QToolButton::clicked, this, [this, id] { SendCommand(id); });
    return b;
  };
  m_returnToNote = make(cmd::ReturnToNote, true);
  m_stayOnSymbol = make(cmd::StayOnSymbol, false);
  m_statusBar.installEventFilter(this);
  connect(&m_clockTimer, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
  // An idle update every ten seconds lets the clock move on while the user does nothing.
  m_clockTimer.start(10000);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the event before the status bar handles it, when the panes still have their
  // old places. The zero timer puts the move off until the event has been dealt with, and the
  // event itself is passed on.
  if (watched == &m_statusBar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    QTimer::singleShot(0, this, [this] { PlaceReturnButtons(); });
  return CMDIFrameWnd::eventFilter(watched, event);
}

void CMainFrame::PlaceReturnButtons() {
  QRect pane = m_statusBar.GetItemRect(0);
  // A pane that has no width yet gives no place to put the buttons; a later resize or layout event
  // tries again.
  if (pane.width() <= 0 || !m_returnToNote) return;
  // With the pane's right edge at 500, the buttons, each 18 wide, start at 452 and 470, which
  // leaves a gap of about 12. The 16 pixel height is centred: 2 pixels down in a pane 20 high.
  int x = pane.right() - 48, y = pane.top() + (pane.height() - 16) / 2;
  m_returnToNote->move(x, y);
  m_stayOnSymbol->move(x + 18, y);
  m_returnToNote->raise();
  m_stayOnSymbol->raise();
}

// Keeps to one browser window: an open one is brought forward, otherwise a new one is made.
// Returns null when the new frame cannot be loaded, so callers must test the result as
// OpenInBrowser does.
CQVXBrowserFrame* CMainFrame::OnBrowser() {
  if (CQVXBrowserFrame* open = GetBrowserFrame()) {
    open->ActivateFrame();
    return open;
  }
  auto* frame = new CQVXBrowserFrame;
  CCreateContext context;
  context.m_newView = [] { return new CQVXBrowserView; };
  if (!frame->LoadFrame(this, res::MainFrame, context)) {
    delete frame;
    return nullptr;
  }
  // Stored only after loading has succeeded, so GetBrowserFrame does not hand out a half-made
  // frame.
  m_pBrowserFrame = frame;
  frame->ActivateFrame();
  RestoreWindowPlacement(frame, "Browser", 0);
  return frame;
}

void CMainFrame::OpenInBrowser(const CString& address) {
  if (CQVXBrowserFrame* frame = OnBrowser()) frame->Navigate(address);
}

// A frame on its way out counts as closed, so OnBrowser makes a new one instead of activating a
// dying window.
CQVXBrowserFrame* CMainFrame::GetBrowserFrame() const {
  return m_pBrowserFrame && !m_pBrowserFrame->IsBeingDestroyed() ? m_pBrowserFrame.data() : nullptr;
}

void CMainFrame::OnChordLibrary() {
  // The dialog is made on first use and kept; later calls only bring it back to the front.
  if (!m_chordLibrary) {
    m_chordLibrary = new CChordLibraryDlg(this);
    m_chordLibrary->SetDocument(GetActiveSong());
    m_chordLibrary->Create();
    return;
  }
  m_chordLibrary->show();
  m_chordLibrary->raise();
  m_chordLibrary->activateWindow();
}

// Fills the command map. The handlers capture this and read members such as m_bars and the active
// song when they run, so it can be called from the constructor, before any bar, output or document
// exists.
void CMainFrame::RegisterCommands() {
  CCommandMap& m = m_commandMap;
  m.On(cmd::Browser, [this] { OnBrowser(); });
  m.On(cmd::CountdownTimer, [this] { OnCountdownTimer(); });
  m.On(cmd::Metronome, [this] { OnMetronome(); });
  // Without a song the imported file still becomes a new song.
  m.On(cmd::ImportMidi, [this] { RunImportMidiCommand(this); });
  m.On(cmd::Options, [this] {
    CQVX20App* app = GetQVX20App();
    // Without an application object the sheet gets device -1 and an empty switchDevice.
    COptionsTarget target{&gLengthControl, app ? app->GetMidiDevice() : short(-1), nullptr};
    if (app) target.switchDevice = [app](short device) { app->SetMidiDevice(device); };
    RunOptionsSheet(this, target);
  });
  m.On(cmd::ChordLibrary, [this] { OnChordLibrary(); });
  m.OnRange(cmd::WholeNote, cmd::ThirtySecondNote, [this](UINT id) { SelectDuration(id); });
  m.On(cmd::Triplet, [this] { m_tools.OnTripletButton(); });
  m.On(cmd::Dotted, [this] { m_tools.OnDottedButton(); });
  // This range is wider than the selecting one above: it also covers Triplet and Dotted, whose ids
  // follow directly and whose clicks have handlers of their own.
  m.OnUpdateRange(cmd::WholeNote, cmd::Dotted, [this](CCmdUI& ui) { ui.SetCheck(m_tools.IsButtonChecked(ui.m_nID)); });
  auto tool = [this](UINT id) { m_tools.SelectTool(id); };
  auto toolUpdate = [this](CCmdUI& ui) { ui.SetCheck(m_tools.IsButtonChecked(ui.m_nID)); };
  const std::pair<UINT, UINT> toolRanges[] = {
      {cmd::DynamicsFirst, cmd::DynamicsLast}, {cmd::Select, cmd::Select},         {cmd::BendFirst, cmd::BendLast},
      {cmd::Vibrato, cmd::Trill},              {cmd::AccentFirst, cmd::AccentLast}, {cmd::Crescendo, cmd::PhraseDown},
      {cmd::SlideUp, cmd::SlurDown},           {cmd::MarkFirst, cmd::MarkLast},     {cmd::Text, cmd::Text},
      {cmd::GraceNote, cmd::GraceNote},        {cmd::Line, cmd::Ellipse},           {cmd::BlankChordDiagram, cmd::FretboardDiagram},
      {cmd::AddChordName, cmd::BracketSecond}};
  // The same two handlers serve each range and tell the tools apart by the command id. A single
  // command is written as a range with equal ends.
  for (auto [first, last] : toolRanges) {
    m.OnRange(first, last, tool);
    m.OnUpdateRange(first, last, toolUpdate);
  }
  // Without a song the click does nothing, and the update handler below keeps the buttons
  // disabled.
  m.OnRange(cmd::RestFirst, cmd::RestLast, [this](UINT id) {
    CQVX20Doc* doc = GetActiveSong();
    if (!doc) return;
    // A rest at the insert position, of the button's length, advancing the position.
    m_tools.InsertRest(id, [doc](int) { doc->InsertNoteAt(0, 0, 1, CQVX20Doc::kInsertRest, nullptr); });
  });
  m.OnUpdateRange(cmd::RestFirst, cmd::RestLast, [this](CCmdUI& ui) { ui.Enable(GetActiveSong() != nullptr); });
  // Page View on the active song, when its song window leaves the command to the frame.
  m.On(cmd::PageView, [this] { OpenPageView(GetActiveSong(), this); });
  m.OnUpdate(cmd::PageView, [this](CCmdUI& ui) { ui.Enable(GetActiveSong() != nullptr); });
  m.On(cmd::ReturnToNote, [this] { m_tools.SetAutoReturn(true); });
  m.On(cmd::StayOnSymbol, [this] { m_tools.SetAutoReturn(false); });
  // The loop copies the Bar value into each handler, and the bar itself is looked up at the time
  // of the call. A bar that was left out then shows as unchecked instead of being dereferenced.
  for (const Toggle& t : kToggles) {
    Bar b = t.bar;
    m.On(t.command, [this, b] { ToggleBar(b); });
    m.OnUpdate(t.command, [this, b](CCmdUI& ui) { ui.SetCheck(m_bars[b] && m_bars[b]->isVisible()); });
  }
  m.On(cmd::NoteSelector, [] {});
  m.OnUpdate(cmd::NoteSelector, [this](CCmdUI& ui) { ui.SetCheck(m_bars[Notes] && m_bars[Notes]->isVisible()); });
  m.On(cmd::EnableEditing, [this] { OnEnableEditing(); });
  m.On(cmd::Voices, [this] { TrackPopupMenu(kVoicesMenu, 0, QCursor::pos(), this); });
  m.OnUpdate(cmd::EnableEditing, [this](CCmdUI& ui) {
    CQVX20Doc* doc = GetActiveSong();
    ui.Enable(doc != nullptr);
    if (!doc) return;
    ui.SetCheck(doc->IsEditing());
    // The Tab Edit bar follows the active song's editing.
    if (m_bars[TabEdit] && m_bars[TabEdit]->isVisible() != static_cast<bool>(doc->IsEditing()))
      m_bars[TabEdit]->setVisible(doc->IsEditing());
  });
  m.On(cmd::PanicButton, [this] {
    if (m_pMidiOutput) m_pMidiOutput->Reset();
  });
  m.On(cmd::ViewToolbar, [this] {
    if (m_bars[MainBar]) m_bars[MainBar]->setVisible(!m_bars[MainBar]->isVisible());
  });
  m.OnUpdate(cmd::ViewToolbar, [this](CCmdUI& ui) { ui.SetCheck(m_bars[MainBar] && m_bars[MainBar]->isVisible()); });
  m.On(cmd::ViewStatusBar, [this] { m_statusBar.setVisible(!m_statusBar.isVisible()); });
  m.OnUpdate(cmd::ViewStatusBar, [this](CCmdUI& ui) { ui.SetCheck(m_statusBar.isVisible()); });
  // Goes through OnClose, so leaving by the menu asks the same questions as closing the window.
  m.On(cmd::AppExit, [this] { OnClose(); });
  m.On(cmd::WindowCascade, [this] { GetMdiArea()->cascadeSubWindows(); });
  m.On(cmd::WindowTileHorz, [this] { GetMdiArea()->tileSubWindows(); });
  m.On(cmd::WindowArrange, [this] { GetMdiArea()->tileSubWindows(); });
  // Indicators: the keyboard's lock states cannot be read here, so they show dimmed.
  m.OnUpdateRange(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, [](CCmdUI& ui) { ui.Enable(false); });
  m.OnUpdate(res::StringDate, [this](CCmdUI& ui) {
    QString text = QString::fromLocal8Bit(FormatClockDate().c_str());
    // The date comes in the locale's 8-bit encoding and the pane takes code page 1252, so the text
    // passes through Unicode in between.
    ui.SetText(Utf8ToCp1252(text.toStdString()));
    ui.Enable(true);
    QLabel* pane = m_statusBar.GetPane(m_datePane);
    // The pane is fitted to the text plus 10 pixels, because the length of a date depends on the
    // locale.
    if (pane) m_statusBar.SetPaneWidth(m_datePane, pane->fontMetrics().horizontalAdvance(text) + 10);
  });
  m.OnUpdate(res::StringTime, [this](CCmdUI& ui) {
    QTime now = QTime::currentTime();
    CString text = FormatClockTime(now.hour(), now.minute());
    ui.SetText(text);
    ui.Enable(true);
    QLabel* pane = m_statusBar.GetPane(m_timePane);
    if (pane) m_statusBar.SetPaneWidth(m_timePane, pane->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 10);
  });
}

void CMainFrame::OnIdleUpdate() {
  CMDIFrameWnd::OnIdleUpdate();
  if (m_returnToNote) {
    // The two buttons show one setting, so exactly one of them is checked.
    m_returnToNote->setChecked(m_tools.GetAutoReturn());
    m_stayOnSymbol->setChecked(!m_tools.GetAutoReturn());
  }
}

std::string CMainFrame::FormatClockDate() {
  // The locale's date ("%x"), as the C library formats it.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  // strftime returns 0 when the text does not fit in the buffer, and the result is then an empty
  // string.
  std::size_t n = std::strftime(buf, sizeof buf, "%x", &local);
  return std::string(buf, n);
}

// Turns an hour from 0 to 23 into twelve-hour form. Hours 0 and 12 both leave remainder 0 and show
// as 12: 0:07 gives 12:07 AM, 12:30 gives 12:30 PM and 13:05 gives 1:05 PM.
CString CMainFrame::FormatClockTime(int hour, int minute) {
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return CString::Formatted("%d:%02d  %s", h12, minute, hour < 12 ? "AM " : "PM ");
}

// Puts the tip item and a separator at the top of the Help menu, found by its text. Returns true
// only when it has added them; a missing text or menu, or a tip that is already there, leaves the
// menu as it was.
bool CMainFrame::InsertTipOfTheDay(QMenuBar* menuBar) {
  QString help = MenuText(AfxLoadString(res::StringHelpMenu));
  QString tip = MenuText(AfxLoadString(res::StringTipItem));
  if (help.isEmpty() || tip.isEmpty()) return false;
  QMenu* helpMenu = nullptr;
  for (QAction* a : menuBar->actions())
    if (a->menu() && a->text() == help) helpMenu = a->menu();  // the last one counts
  if (!helpMenu) return false;
  QList<QAction*> items = helpMenu->actions();
  // OnInitMenu may run more than once on the same menu bar; this test keeps a second tip from
  // being added.
  if (!items.isEmpty() && items.first()->text() == tip) return false;
  QAction* first = items.isEmpty() ? nullptr : items.first();
  QAction* sep = new QAction(helpMenu);
  sep->setSeparator(true);
  // The separator goes before the old first item and the tip then before the separator, giving
  // tip, separator, old items. In an empty menu first is null and the separator is simply
  // appended.
  helpMenu->insertAction(first, sep);
  QAction* item = new QAction(tip, helpMenu);
  item->setData(cmd::TipOfTheDay);
  helpMenu->insertAction(sep, item);
  if (auto* frame = dynamic_cast<CMainFrame*>(menuBar->parentWidget()))
    QObject::connect(item, &QAction::triggered, frame, [frame] { frame->SendCommand(cmd::TipOfTheDay); });
  return true;
}

void CMainFrame::OnInitMenu(QMenuBar* menuBar) {
  InsertTipOfTheDay(menuBar);
  UpdateRecentFileItems(menuBar);
}

// Rebuilds the recent file list in each menu that holds the RecentFileFirst item. That item is
// never removed, since it marks where the list belongs; it is only given a new text, and the other
// entries are made afresh.
void CMainFrame::UpdateRecentFileItems(QMenuBar* menuBar) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (QMenu* menu : menuBar->findChildren<QMenu*>()) {
    QList<QAction*> items = menu->actions();
    int first = -1;
    for (int i = 0; i < items.size(); ++i)
      if (ActionCommandId(items[i]) == cmd::RecentFileFirst) first = i;
    if (first < 0) continue;
    // Drop the entries of the last opening, keep the first item as the list's place.
    for (QAction* a : items) {
      UINT id = ActionCommandId(a);
      if (id > cmd::RecentFileFirst && id <= cmd::RecentFileLast) {
        // The action leaves the menu at once but is deleted later, from the event loop, so one
        // that is still being triggered is not destroyed under its caller.
        menu->removeAction(a);
        a->deleteLater();
      }
    }
    const auto& files = app->GetRecentFiles();
    QAction* head = items[first];
    head->setText(files.empty() ? "Recent File" : QString("&1 %1").arg(PathToUi(files[0])));
    // The entries go between the first one and what follows the list now (its separator).
    const QList<QAction*> left = menu->actions();
    // Looked up again, because removing old entries may have changed the positions since first was
    // found.
    const qsizetype at = left.indexOf(head);
    QAction* after = at + 1 < left.size() ? left[at + 1] : nullptr;
    // File 0 is already in the head item, so the loop starts at 1; file 1 gets id 57617 and the
    // label number 2. The bound of 15 keeps the ids within RecentFileLast, which allows 16 files
    // in all.
    for (std::size_t i = 1; i < files.size() && i <= cmd::RecentFileLast - cmd::RecentFileFirst; ++i) {
      UINT id = cmd::RecentFileFirst + static_cast<UINT>(i);
      auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(PathToUi(files[i])), menu);
      a->setData(id);
      connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
      menu->insertAction(after, a);
    }
  }
}

void CMainFrame::SelectDuration(UINT command) { m_tools.SelectDuration(command); }

std::unique_ptr<CQVXSymbol> CMainFrame::ClonePrototypeSymbol() {
  std::unique_ptr<CToolPrototype> clone = m_tools.ClonePrototypeSymbol();
  // Null when the tool state gives no prototype, so callers must expect no symbol.
  return clone ? MakeToolSymbol(*clone) : nullptr;
}

void CMainFrame::SelectToolByKey(int virtualKey, UINT, UINT) {
  UINT command = CToolState::TranslateMarkKey(virtualKey, CtrlDown());
  // A translated command of 0 means that the key selects nothing. The command is posted instead of
  // being run inside the key handling.
  if (command) PostCommand(command);
}

void CMainFrame::PlayNote(BYTE note, BYTE velocity, BYTE channel, int program) {
  // With no output of its own the frame borrows the application's spare one and keeps it for later
  // notes; if there is none either, the note is dropped.
  if (!m_pMidiOutput) {
    CQVX20App* app = GetQVX20App();
    m_pMidiOutput = app ? app->GetSpareMidiOutput() : nullptr;
    if (!m_pMidiOutput) return;
    m_pMidiOutput->SetOwner(GetSafeHwnd());
  }
  m_pMidiOutput->Open();
  // A negative program leaves the channel's instrument alone. Otherwise the program change goes
  // out before the note, so that the note already sounds with it.
  if (program >= 0) {
    m_pMidiOutput->SetStatus(static_cast<BYTE>(0xC0 + (channel & 0x0F)));
    m_pMidiOutput->SetData1(static_cast<BYTE>(program));
    m_pMidiOutput->SetData2(0);
    m_pMidiOutput->Send();
  }
  // The low four bits of the status byte carry the channel: channel 2 gives 0x92 for the note, and
  // 0xC2 for the program change above.
  m_pMidiOutput->SetStatus(static_cast<BYTE>(0x90 + (channel & 0x0F)));
  m_pMidiOutput->SetData1(note);
  m_pMidiOutput->SetData2(velocity);
  m_pMidiOutput->Send();
}

void CMainFrame::PreviewNote(const CNote2* note) {
  if (note) note->Play(TRUE);
}

// Unlike PlayNote, this neither opens the output nor borrows a spare one; without an output it
// does nothing.
void CMainFrame::SendProgramChange(BYTE program, BYTE channel) {
  if (!m_pMidiOutput) return;
  m_pMidiOutput->SetStatus(static_cast<BYTE>(0xC0 + (channel & 0x0F)));
  m_pMidiOutput->SetData1(program);
  m_pMidiOutput->SetData2(0);
  m_pMidiOutput->Send();
}

// Playback messages go to this document from now on, until the flag is cleared or the document is
// released.
void CMainFrame::SetPlaybackTarget(CQVX20Doc* doc, CChildFrame* frame) {
  m_pPlaybackDoc = doc;
  m_pPlaybackFrame = frame;
  m_playbackRegistered = 1;
}

// Changes only the flag and leaves the pointers, so passing FALSE resumes delivery to the same
// document.
void CMainFrame::ClearPlaybackTarget(BOOL clear) { m_playbackRegistered = clear ? 0 : 1; }

void CMainFrame::ReleasePlaybackTarget(CQVX20Doc* doc) {
  // A document that is not the playback target must not cut off the one that is.
  if (!doc || doc != m_pPlaybackDoc) return;
  ClearPlaybackTarget(TRUE);
  m_pPlaybackDoc = nullptr;
  m_pPlaybackFrame = nullptr;
}

bool CMainFrame::IsBarShownFlag(Bar b) const { return m_barShown[b]; }

// Switches the editing bars as a group. Hiding leaves the m_barShown flags untouched, so showing
// them again brings back just the bars the user had turned on with ToggleBar; Tab Edit and Main
// Editing have no such choice and are both shown.
void CMainFrame::ShowEditBars(BOOL shown) {
  const Bar flagged[] = {BarSymbols1, Fingerings, Graphics, Notes, Notes2, Dynamics};
  if (shown) {
    if (m_bars[TabEdit]) m_bars[TabEdit]->show();
    if (m_bars[MainEditing]) m_bars[MainEditing]->show();
    for (Bar b : flagged)
      if (m_bars[b]) m_bars[b]->setVisible(m_barShown[b]);
  } else {
    for (Bar b : {TabEdit, MainEditing, BarSymbols1, Fingerings, Graphics, Notes, Notes2, Dynamics})
      if (m_bars[b]) m_bars[b]->hide();
  }
  if (m_bars[TabEdit]) m_bars[TabEdit]->OnUpdateCmdUI(*this);
}

void CMainFrame::ToggleBar(Bar b) {
  if (!m_bars[b]) return;
  bool show = !m_bars[b]->isVisible();
  // Only this user choice is recorded; hiding the bars through ShowEditBars does not count as one.
  m_barShown[b] = show;
  m_bars[b]->setVisible(show);
}

// Null when no document is active or the active one is not a song.
CQVX20Doc* CMainFrame::GetActiveSong() const { return dynamic_cast<CQVX20Doc*>(GetActiveDocument()); }

void CMainFrame::OnEnableEditing() {
  CQVX20Doc* doc = GetActiveSong();
  if (!doc) return;
  // The new state drives the rest of the method: the caret, the side pane, the views and the bars.
  BOOL editing = doc->ToggleEditing();
  if (auto* view = dynamic_cast<CQVX20View*>(doc->FindView("CQVX20View"))) {
    view->UpdateCaretShape();
    // The caret goes home, and the insert position with it (notes go in where it shows).
    doc->SetInsertTick(0);
    view->SetCaret(0, 0, 0, false);
    // The pane beside the fretboard: the track panes while editing, else the saved loops,
    // which stay shown only while loop play is on.
    if (auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrameTarget())) {
      // Comes first because HideColumn does nothing while a column is already hidden. The side
      // pane is then filled, and hidden again below if it is not wanted.
      frame->GetTopSplitter()->ShowColumn();
      frame->OnShowView(editing ? cmd::ShowTrackInfo : cmd::ShowRepeats);
      if (!editing && !doc->IsLoopPlay()) frame->GetTopSplitter()->HideColumn(1);
    }
  }
  doc->UpdateAllViews(nullptr, UpdateHint::Editing);
  ShowEditBars(editing);
}

// Takes the playback messages sent to this window and leaves the others to the base class.
// Position messages reach the song only while a target is registered, so late ones are dropped
// after ReleasePlaybackTarget.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLAYBACK_POS:
      if (m_playbackRegistered && m_pPlaybackDoc)
        m_pPlaybackDoc->OnPlaybackPosition(static_cast<DWORD>(wParam), static_cast<std::uint64_t>(lParam));
      return 0;
    case WM_PLAYBACK_DONE:
      // The output is stopped and closed even when no song is registered, and before the song is
      // told, so the song's handler finds the device already closed.
      if (m_pMidiOutput) {
        m_pMidiOutput->Stop();
        m_pMidiOutput->Close();
      }
      if (m_playbackRegistered && m_pPlaybackDoc) m_pPlaybackDoc->OnPlaybackDone();
      return 0;
    case WM_MIDI_INPUT:
      return 0;
    default:
      return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
}

void CMainFrame::OnClose() {
  CWinApp* app = AfxGetApp();
  // Each of the checks up to the chord library can refuse, and then the method returns with the
  // window still open and no settings written.
  if (CDocument* doc = GetActiveDocument())
    if (!doc->CanCloseFrame(this)) return;
  if (app && !app->SaveAllModified()) return;
  // A changed chord library is not lost with the program.
  if (m_chordLibrary && !m_chordLibrary->QuerySave()) return;
  // The timer keeps its place, as closing it does.
  if (CCountdownTimerDlg* timer = GetCountdownTimer()) timer->close();
  // Saved while the window and its bars still exist, before the documents are closed and the frame
  // is destroyed.
  SaveWindowPlacement(this, "MainFrm");
  WriteProfileInt("Settings", "AutoReturn", m_tools.GetAutoReturn() ? 1 : 0);
  SaveBarState("Control Bars");
  if (app) app->CloseAllDocuments();
  DestroyFrame();
}

void CMainFrame::DestroyFrame() {
  // The output's threads and the metronome's end before anything they use goes.
  delete m_pMetronome.data();
  if (m_pMidiOutput) m_pMidiOutput->Stop();
  CMDIFrameWnd::DestroyFrame();
}

// A dialog that is closing counts as gone, so the command opens a new one instead of raising it.
CCountdownTimerDlg* CMainFrame::GetCountdownTimer() const {
  return m_pTimer && !m_pTimer->IsClosing() ? m_pTimer.data() : nullptr;
}

CMetronomeDlg* CMainFrame::GetMetronome() const {
  return m_pMetronome && !m_pMetronome->IsClosing() ? m_pMetronome.data() : nullptr;
}

void CMainFrame::OnCountdownTimer() {
  // Keeps to one timer: an open one is restored if minimized and brought to the front.
  if (CCountdownTimerDlg* open = GetCountdownTimer()) {
    open->showNormal();
    open->raise();
    open->activateWindow();
    return;
  }
  m_pTimer = new CCountdownTimerDlg(this);
  m_pTimer->Create();
}

void CMainFrame::OnMetronome() {
  if (CMetronomeDlg* open = GetMetronome()) {
    open->showNormal();
    open->raise();
    open->activateWindow();
    return;
  }
  m_pMetronome = new CMetronomeDlg(this);
  // The dialog asks for the output through this function and does not hold the pointer, so it sees
  // the current value, which can be null or change when PlayNote borrows an output.
  m_pMetronome->m_getOutput = [this] { return m_pMidiOutput; };
  m_pMetronome->Create();
}
