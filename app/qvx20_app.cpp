/*
 * Runs the application from start to exit: it builds the main frame and the MIDI outputs, answers
 * the application-level commands, and sends every file to be opened to the right window. The
 * command handlers bound in the constructor and the start-up command line both end in
 * OpenDocumentFile or OnFileNew, so the rules for file kinds and remembered folders sit in one
 * place. InitInstance works in a fixed order, because the song template and the MIDI device
 * factory must be there before the frame, and the frame before the settings are applied to its
 * output. The profile keeps the chosen device and the last song and lesson folders between runs.
 */
#include "app/qvx20_app.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>
#include <QMessageBox>

#include "app/app_song_services.h"
#include "app/browser_frame.h"
#include "app/browser_view.h"
#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/startup_dialog.h"
#include "app/tip_of_day_dialog.h"
#include "app/toolbar_art.h"
#include "dialogs/edit_dialogs.h"
#include "dialogs/midi_settings_page.h"
#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "model/document.h"
#include "platform/core/data_files.h"
#include "platform/core/profile.h"
#include "platform/gdi/music_font.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/placement.h"
#include "platform/ui/resources.h"
#include "platform/ui/shell_registration.h"
#include "platform/ui/splash.h"
#include "platform/ui/ui_text.h"
#include "platform/web/help_window.h"
#include "res/command_ids.h"
#include "views/page_view.h"
#include "views/score_view.h"

// Empty until InitInstance sets it; afterwards it ends in a slash, so file and folder names are
// appended to it directly.
CString gProgramDir;
int gLengthControl = 1;

int GetLengthControl() { return gLengthControl; }

LOGFONT& GetMusicLogFont(LOGFONT& lf) {
  lf = GetMusicLogFont();
  return lf;
}

// Keeps the closing slash: "/opt/qvx/qvx20" gives "/opt/qvx/". A path without a slash gives an
// empty string.
CString ProgramDirFromPath(const CString& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? CString() : CString(path.substr(0, slash + 1));
}

namespace {
constexpr const char* kSettings = "Settings";

// The result includes the dot, so "Waltz.GXW" gives ".gxw". Without a dot the whole path comes
// back in lower case, which equals none of the extensions the callers compare with.
CString LowerExtension(const CString& path) {
  std::size_t dot = path.find_last_of('.');
  CString ext = dot == std::string::npos ? path : CString(path.substr(dot));
  ext.MakeLower();
  return ext;
}

// Unlike ProgramDirFromPath this drops the closing slash: "/music/waltz.gxw" gives "/music".
CString FolderOf(const CString& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? CString() : CString(path.substr(0, slash));
}

constexpr const char* kLocations = "File Locations";
// Lessons are offered here too, so File Open can return a .pqn path; OpenDocumentFile then sends
// it to the browser rather than to a song window.
constexpr const char* kSongFilter =
    "All QVX Files (*.xrc *.gxw *.pqn);;QVX Exercises (*.xrc);;QVX Lesson (*.pqn);;All Files (*)";
constexpr const char* kLessonFilter = "Lesson Files (*.pqn);;All Files (*)";
}  // namespace

// Decides whether OpenDocumentFile may store a folder as the next starting place of a file dialog.
// The word test looks at the whole path, so "/music/templates" is refused because it contains
// "temp".
bool CQVX20App::IsRememberedFolder(const CString& folder) {
  // The words are matched with their case; the system's temporary folder, whose usual name
  // holds neither, counts too.
  if (folder.find("temp") != std::string::npos || folder.find("Temporary") != std::string::npos) return false;
  QString tmp = QDir::cleanPath(QDir::tempPath());
  QString dir = QDir::cleanPath(PathToUi(folder));
  // The added slash limits the match to real subfolders: with "/tmp" as the temporary folder,
  // "/tmp/a" is refused but "/tmp2" is not.
  return !(dir == tmp || dir.startsWith(tmp + '/'));
}

// Stands for "opened, but not as a song", because a null result means failure to callers such as
// the recent-file command. The object is one shared static, so callers must not delete it or treat
// it as a song.
CDocument* CQVX20App::OpenedWithoutDocument() {
  static CDocument none;
  return &none;
}

// "/lessons/a.pqn" becomes "mk:@MSITStore:/lessons/a.pqn::/StartPage.htm", the address of the
// start page inside the lesson archive.
CString CQVX20App::LessonAddress(const CString& path) { return "mk:@MSITStore:" + path + "::/StartPage.htm"; }

CQVX20App::CQVX20App() {
  m_commandMap.On(cmd::FileNew, [this] { OnFileNew(); });
  m_commandMap.On(cmd::FileOpen, [this] { OnFileOpen(); });
  m_commandMap.On(cmd::OpenLesson, [this] { OnOpenLesson(); });
  m_commandMap.OnRange(cmd::WebSite, cmd::WebUpdates, [this](UINT id) { OnWebSite(id); });
  m_commandMap.On(cmd::AppAbout, [this] { OnAppAbout(); });
  m_commandMap.On(cmd::TipOfTheDay, [this] { OnTipOfTheDay(); });
  m_commandMap.OnRange(cmd::RecentFileFirst, cmd::RecentFileLast, [this](UINT id) {
    std::size_t i = id - cmd::RecentFileFirst;
    if (i < GetRecentFiles().size()) {
      // The path is copied because opening a file can change the recent list while the path is
      // still needed. An entry that fails to open is then removed by that same path.
      CString path = GetRecentFiles()[i];
      if (!OpenDocumentFile(path.c_str())) RemoveFromRecentFileList(path);
    }
  });
  m_commandMap.OnUpdateRange(cmd::RecentFileFirst, cmd::RecentFileLast, [this](CCmdUI& ui) {
    // Commands beyond the end of the list are disabled: with three recent files, only offsets 0 to
    // 2 are enabled.
    ui.Enable(ui.m_nID - cmd::RecentFileFirst < GetRecentFiles().size());
  });
}

// The save prompt goes first because it captures this object. Documents are closed while the frame
// still exists, and the frame is destroyed here, before the members, since its output may be the
// application's spare one.
CQVX20App::~CQVX20App() {
  CDocument::s_saveAsPrompt = nullptr;
  if (m_mainFrame) {
    CloseAllDocuments();
    m_mainFrame.reset();
  }
  m_pMainWnd = nullptr;
}

CQVX20App* GetQVX20App() { return dynamic_cast<CQVX20App*>(AfxGetApp()); }

CMainFrame* GetQVX20MainFrame() {
  CQVX20App* app = GetQVX20App();
  return app ? app->GetMainFrame() : nullptr;
}

CMainFrame* CQVX20App::GetMainFrame() const { return m_mainFrame.get(); }

// Starts from a fresh CCommandLineInfo, so nothing from an earlier parse remains. Arguments set on
// the object take the place of the process's own command line.
void CQVX20App::ParseArgs(CCommandLineInfo& info) const {
  info = CCommandLineInfo();
  if (m_argsSet) info.Parse(m_args);
  else ParseCommandLine(info);
}

// Returns FALSE, ending start-up, when the frame cannot be loaded or the shell command fails. An
// unsuitable MIDI device does not stop it, as the result of SetMidiDevice is ignored.
BOOL CQVX20App::InitInstance() {
  // 1. The command line; it allows the splash or not.
  ParseArgs(m_cmdInfo);
  CStartupSplash::EnableSplash(m_cmdInfo.m_bShowSplash);
  // 2-4, 6: no OLE, control containment or 3-D controls to set up; the profile is the INI file.
  if (!CResources::Get().GetMenu(res::MainFrame)) CResources::Get().LoadFolder(":/res/ui");
  CDocument::s_saveAsPrompt = [this](CDocument& doc, CString& path) {
    QString start = PathToUi(path.empty() ? doc.GetTitle() : path);
    QString chosen = QFileDialog::getSaveFileName(m_mainFrame.get(), "Save As", start, "QVX Files (*.gxw *.xrc)");
    if (chosen.isEmpty()) return false;
    // "waltz" becomes "waltz.gxw", while "waltz.XRC" is kept, since the test ignores case.
    if (!chosen.endsWith(".gxw", Qt::CaseInsensitive) && !chosen.endsWith(".xrc", Qt::CaseInsensitive)) chosen += ".gxw";
    path = PathFromUi(chosen);
    return true;
  };
  // The music font, before anything draws with it.
  qvx::LoadMusicFont();
  // 5. The program directory.
  gProgramDir = ProgramDirFromPath(GetModuleFileName());
  // 7. Recent files.
  LoadStdProfileSettings(8);
  // 8. The song template.
  AddDocTemplate(std::make_unique<CMultiDocTemplate>(
      res::SongTemplate, [] { return std::make_unique<CQVX20Doc>(); }, [] { return new CChildFrame; },
      [] { return new CQVX20View; }));
  // 9-10. The main frame with its bars, output and input.
  // The outputs play through the machine's MIDI devices unless a device factory is set.
  if (!CMidiOutput::HasDeviceFactory()) UseSystemMidiDevices();
  m_mainFrame = std::make_unique<CMainFrame>();
  m_pMainWnd = m_mainFrame.get();
  if (!m_mainFrame->LoadFrame(res::MainFrame)) return FALSE;
  m_mainFrame->GetMidiOutput()->SetOwner(m_mainFrame->GetSafeHwnd());
  InstallAppSongServices();
  InstallPageViewHooks();
  EditDialogs::InstallHooks();
  // 11-12. Settings.
  gLengthControl = GetProfileInt(kSettings, "Length Control", 1);
  // The saved number and name are both handed to the matching, with -1 as the number when none was
  // saved.
  m_midiDevice = MatchMidiOutDevice(static_cast<short>(GetProfileInt(kSettings, CMidiSettingsPage::kDeviceKey, -1)),
                                    GetProfileString(kSettings, CMidiSettingsPage::kDeviceNameKey));
  // 13-14. The spare output; the frame's output on the chosen device.
  m_spareOutput = std::make_unique<CMidiOutput>();
  SetMidiDevice(m_midiDevice);
  // 15-16. Dropped files; the file types.
  m_mainFrame->DragAcceptFiles(true);
  RegisterFileTypes();
  // 17. The shell command. A file of a kind the program does not open is reported and
  // start-up goes on with a new song.
  bool unknown = m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
                 LowerExtension(m_cmdInfo.m_strFileName) != ".gxw" && LowerExtension(m_cmdInfo.m_strFileName) != ".xrc" &&
                 LowerExtension(m_cmdInfo.m_strFileName) != ".htm" && LowerExtension(m_cmdInfo.m_strFileName) != ".html" &&
                 LowerExtension(m_cmdInfo.m_strFileName) != ".chm" && LowerExtension(m_cmdInfo.m_strFileName) != ".pqn";
  if (unknown) {
    AfxMessageBox(CString::Formatted("The file %s is not a file that QVX20 can open.", PathText(m_cmdInfo.m_strFileName).c_str()),
                  MB_ICONEXCLAMATION);
    m_cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
    // Clearing the name also makes the start-up chooser appear below, as it does for a start
    // without a file.
    m_cmdInfo.m_strFileName.clear();
  }
  if (!ProcessShellCommand(m_cmdInfo)) return FALSE;
  // Only the shell's own File New is swallowed, whatever the command line held.
  m_fileNewGuard = 1;
  // 18. The main window's placement.
  if (!RestoreWindowPlacement(m_mainFrame.get(), "MainFrm", 0)) {
    if (m_nCmdShow == SW_SHOWMAXIMIZED) m_mainFrame->showMaximized();
    else m_mainFrame->show();
  }
  m_mainFrame->update();
  CStartupSplash::RaiseSplash();
  // 19. The spare output stays closed.
  m_spareOutput->Close();
  // 20-21.
  ShowTipAtStartup();
  if (m_cmdInfo.m_strFileName.empty()) RunStartupChooser();
  return TRUE;
}

int CQVX20App::ExitInstance() {
  CDocument::s_saveAsPrompt = nullptr;
  CStartupSplash::HideSplash();
  return CWinApp::ExitInstance();
}

// Only watches for input that should hide the splash; returning false lets the event go on to its
// normal handling.
bool CQVX20App::PreTranslateMessage(QObject*, QEvent* event) {
  CStartupSplash::HideOnInput(event);
  return false;
}

// The id is stored even when there is no frame or output yet, in which case the result is FALSE.
// Otherwise the result tells whether the new device opened.
BOOL CQVX20App::SetMidiDevice(short id) {
  m_midiDevice = id;
  if (!m_mainFrame) return FALSE;
  CMidiOutput* out = m_mainFrame->GetMidiOutput();
  if (!out) return FALSE;
  // A song that plays stops as by its Stop command before its device goes.
  if (CQVX20Doc* doc = m_mainFrame->GetPlaybackDocument(); doc && doc->IsPlaying()) doc->OnStop();
  // The output is stopped before the device is changed and reopened, so the old device is not left
  // in the middle of playing.
  out->Stop();
  out->SetDevice(id);
  return out->Open();
}

// While m_fileNewGuard is zero, a call creates nothing and only sets it; later calls make a new
// document.
void CQVX20App::OnFileNew() {
  if (m_fileNewGuard) OnFileNewDocument();
  m_fileNewGuard = 1;
}

// A cancelled dialog yields an empty path, which the callers take as "do nothing".
CString CQVX20App::AskOpenFileName(const char* filter, const CString& folder) {
  QString path = QFileDialog::getOpenFileName(m_mainFrame.get(), QString(), PathToUi(folder), QString::fromLatin1(filter));
  return PathFromUi(path);
}

namespace {
// The Lessons folder; the program's own lessons until the user opened one elsewhere.
CString LessonsFolder() { return GetProfileFileName(kLocations, "Lessons", gProgramDir + "lessons"); }
}  // namespace

// The starting folder follows the active child window: the lessons folder when it is the browser,
// otherwise the last song folder.
void CQVX20App::OnFileOpen() {
  bool browser = m_mainFrame && dynamic_cast<CQVXBrowserFrame*>(m_mainFrame->MDIGetActive());
  CString folder = browser ? LessonsFolder() : CString(GetProfileFileName(kLocations, "Tablature"));
  CString path = AskOpenFileName(kSongFilter, folder);
  if (!path.empty()) OpenDocumentFile(path.c_str());
}

void CQVX20App::OnOpenLesson() {
  CString path = AskOpenFileName(kLessonFilter, LessonsFolder());
  if (!path.empty()) OpenDocumentFile(path.c_str());
}

// An id without an address gives an empty string, and OnWebSite then opens nothing.
CString CQVX20App::WebSiteAddress(UINT id) {
  switch (id) {
    case cmd::WebSite: return kMakerWebServer;
    case cmd::WebQvxPage: return CString(kMakerWebServer) + "/qvx20";
    case cmd::WebUpdates: return CString(kMakerWebServer) + "/qvx20/updates";
    default: return {};
  }
}

void CQVX20App::OnWebSite(UINT id) {
  CString address = WebSiteAddress(id);
  if (!address.empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

CString CQVX20App::HelpTopic(unsigned context) {
  switch (context) {
    case 0x840: return "html/lesson_module.htm";
    case 0x20000: return "html/page_view.htm";
    case 0x20081: return "html/scroll_view.htm";
    case 0x200E2: return "html/chord_library.htm";
    default: return {};  // the file's default topic
  }
}

// The data file search comes first, and the program directory is the fallback. The second
// parameter is not used.
void CQVX20App::WinHelp(unsigned context, UINT) {
  std::string file = qvx::FindDataFile("QVX20.chm");
  if (file.empty()) file = gProgramDir + "QVX20.chm";
  if (!ShowHelpTopic(QString::fromStdString(file), QString::fromStdString(HelpTopic(context))))
    AfxMessageBox(CString::Formatted("The help file %s could not be found.", PathText(file).c_str()), MB_ICONEXCLAMATION);
}

CDocument* CQVX20App::OpenDocumentFile(const char* path) {
  if (!path) return nullptr;
  CString p(path);
  CString ext = LowerExtension(p);
  if (ext == ".gxw" || ext == ".xrc") {
    CDocument* doc = CWinApp::OpenDocumentFile(path);
    // The song folder is remembered only after a successful open, so a bad path does not move the
    // next dialog's starting place.
    if (doc && IsRememberedFolder(FolderOf(p))) WriteProfileFileName(kLocations, "Tablature", FolderOf(p));
    return doc;
  }
  if (ext == ".htm" || ext == ".html") {
    if (m_mainFrame) m_mainFrame->OpenInBrowser(p);
    return OpenedWithoutDocument();
  }
  if (ext == ".chm" || ext == ".pqn") {
    if (m_mainFrame) m_mainFrame->OpenInBrowser(LessonAddress(p));
    if (IsRememberedFolder(FolderOf(p))) WriteProfileFileName(kLocations, "Lessons", FolderOf(p));
    // Lessons do not pass through CWinApp::OpenDocumentFile, so they are added to the recent list
    // here; web pages return earlier without being added.
    AddToRecentFileList(p);
    return OpenedWithoutDocument();
  }
  return nullptr;
}

void CQVX20App::ShowTipAtStartup() {
  CCommandLineInfo info;
  ParseArgs(info);
  // A command line that turns off the splash turns off the tip as well, whatever the tip's own
  // start-up setting says.
  if (!info.m_bShowSplash) return;
  CTipOfDayDialog tip(m_mainFrame.get());
  if (tip.m_bStartup) tip.DoModal();
}

void CQVX20App::RunStartupChooser() {
  CStartupDlg chooser(m_mainFrame.get());
  chooser.DoModal();
}

void CQVX20App::OnTipOfTheDay() {
  CTipOfDayDialog tip;
  tip.DoModal();
}

void CQVX20App::RegisterFileTypes() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The icon is written as PNG into memory through the buffer, which must already be open for
  // writing; the bytes are then copied for the registration.
  ToolbarArt::ProgramIcon().pixmap(64, 64).save(&buffer, "PNG");
  RegisterShellFileTypes("qvx20", "QVX20", GetModuleFileName(),
                         {{"application/x-qvx20-song", "QVX20 Document", {"gxw", "xrc"}},
                          {"application/x-qvx20-lesson", "QVX Lesson", {"pqn"}}},
                         std::vector<unsigned char>(png.begin(), png.end()));
}

void CQVX20App::OnAppAbout() {
  QMessageBox::about(m_mainFrame.get(), "About QVX20", "QVX20\nVersion: 2.011");
}
