/*
 * Runs the application from command line to exit code and looks after its documents and recent
 * files. Run installs an event filter, calls InitInstance, enters the event loop if that succeeds,
 * and calls ExitInstance either way. CCommandLineInfo reduces the arguments to one shell command
 * and a file name, which ProcessShellCommand carries out through the main window or the document
 * templates. The templates own the documents; the recent list is held in memory and written to the
 * profile after each change.
 */
#include "platform/ui/win_app.h"

#include <QApplication>
#include <QEvent>

#include "platform/core/messages.h"
#include "platform/core/profile.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/modal_focus.h"
#include "platform/ui/ui_text.h"
#include "res/command_ids.h"

namespace {
CWinApp* g_app = nullptr;

class CPreTranslateFilter : public QObject {
public:
  explicit CPreTranslateFilter(CWinApp* app) : m_app(app) {}
  // A true result makes Qt drop the event before its target sees it.
  bool eventFilter(QObject* target, QEvent* event) override { return m_app->PreTranslateMessage(target, event); }

private:
  CWinApp* m_app;
};

bool IsSwitch(const std::string& arg, std::string& word) {
  // Only the listed words count, in either case: "/P" gives "p", while "/home/a" is no switch and
  // so can be taken as a file path.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  std::string w = arg.substr(1);
  for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kWords[] = {"p", "pt", "n", "dde", "embedding", "automation"};
  for (const char* k : kWords)
    if (w == k) { word = w; return true; }
  return false;
}
}  // namespace

void CCommandLineInfo::Parse(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    std::string word;
    if (IsSwitch(arg, word)) {
      if (word == "p" || word == "pt") { m_nShellCommand = FilePrint; m_bShowSplash = false; }
      else if (word == "n") { m_nShellCommand = FileNew; }
      else if (word == "dde") { m_nShellCommand = FileDDE; m_bShowSplash = false; }
      else if (word == "embedding") { m_bRunEmbedded = true; m_bShowSplash = false; }
      else if (word == "automation") { m_bRunAutomated = true; m_bShowSplash = false; }
    } else if (m_strFileName.empty()) {
      // Only the first file name is kept; later ones are ignored.
      m_strFileName = arg;
      // Just FileNew turns into FileOpen, so "/p song" still prints and "/n song" opens the file.
      if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
  }
  // Printing without a file does nothing; embedding or automation without one starts empty.
  if (m_nShellCommand == FilePrint && m_strFileName.empty()) m_nShellCommand = FileNothing;
  if ((m_bRunEmbedded || m_bRunAutomated) && m_nShellCommand == FileNew) m_nShellCommand = FileNothing;
}

CWinApp::CWinApp() : m_focusKeeper(std::make_unique<CModalFocusKeeper>()) { g_app = this; }

CWinApp::~CWinApp() {
  // A newer application object may have taken the global pointer, which must then be left alone.
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
CMDIFrameWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
  // Installed before InitInstance, so that events during start-up, such as those of a dialog, pass
  // through PreTranslateMessage too.
  m_filter = std::make_unique<CPreTranslateFilter>(this);
  qApp->installEventFilter(m_filter.get());
  // Stays 1 when InitInstance fails, so the process then reports 1 whatever ExitInstance returns.
  // After a normal loop that ends with 0, ExitInstance's value is used.
  int code = 1;
  if (InitInstance()) {
    code = QApplication::exec();
  }
  int exitCode = ExitInstance();
  qApp->removeEventFilter(m_filter.get());
  return code != 0 ? code : exitCode;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate) { m_templates.push_back(std::move(docTemplate)); }

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  if (m_templates.empty() || !path) return nullptr;
  for (auto& t : m_templates) {
    // Every template is asked first, so a file that is already open is brought to the front rather
    // than loaded twice. Only the first view with an MDI child frame is activated.
    if (CDocument* open = t->FindDocument(path)) {
      for (CViewLink* v : open->GetViews())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(v->GetParentFrameTarget())) { frame->ActivateFrame(); break; }
      return open;
    }
  }
  return m_templates.front()->OpenDocumentFile(path);
}

CDocument* CWinApp::OnFileNewDocument() {
  if (m_templates.empty()) return nullptr;
  // A null path asks the template for a new document; OpenDocumentFile above rejects null, so this
  // is the way to get one.
  return m_templates.front()->OpenDocumentFile(nullptr);
}

std::vector<CDocument*> CWinApp::GetOpenDocuments() const {
  // A copied list of borrowed pointers, valid only while the templates keep those documents.
  std::vector<CDocument*> out;
  for (auto& t : m_templates)
    for (auto& d : t->GetDocuments()) out.push_back(d.get());
  return out;
}

bool CWinApp::SaveAllModified() {
  for (CDocument* d : GetOpenDocuments())
    if (!d->SaveModified()) return false;
  return true;
}

void CWinApp::CloseAllDocuments() {
  for (auto& t : m_templates) t->CloseAllDocuments();
}

std::vector<std::string> CWinApp::CommandLineArguments(const QStringList& arguments) {
  std::vector<std::string> args;
  // Index 0 is the program itself.
  for (int i = 1; i < arguments.size(); ++i) args.push_back(PathFromUi(arguments[i]));
  return args;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const { info.Parse(CommandLineArguments(QCoreApplication::arguments())); }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // False tells the caller not to go on running; a missing window, a file that fails to open
      // and a finished print job all give it.
      if (!m_pMainWnd) return FALSE;
      m_pMainWnd->SendCommand(cmd::FileNew);  // File New through the route, as the framework does
      return TRUE;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FilePrint: {
      CDocument* doc = OpenDocumentFile(info.m_strFileName.c_str());
      if (!doc) return FALSE;
      // The command carries no document, only an id, so the file has to be opened first and closed
      // only afterwards.
      if (m_pMainWnd) m_pMainWnd->SendCommand(cmd::FilePrintDirect);  // print without asking
      doc->OnCloseDocument();
      return FALSE;  // printed: the program ends
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
      return TRUE;
  }
  return TRUE;
}

void CWinApp::LoadStdProfileSettings(int maxRecent) {
  m_maxRecent = maxRecent;
  m_recent.clear();
  for (int i = 1; i <= maxRecent; ++i) {
    CString f = GetProfileFileName("Recent File List", "File" + std::to_string(i));
    // Gaps close up: if only File1 and File3 are set, the list has two entries, and the next write
    // stores them as File1 and File2.
    if (!f.empty()) m_recent.push_back(f);
  }
}

void CWinApp::AddToRecentFileList(const CString& path) {
  if (m_maxRecent <= 0 || path.empty()) return;
  // Removing the path first moves a known file to the front instead of listing it twice. With a
  // limit of 4, adding c to a, b, c, d gives c, a, b, d; adding e then drops d.
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
  m_recent.insert(m_recent.begin(), path);
  if (static_cast<int>(m_recent.size()) > m_maxRecent) m_recent.resize(static_cast<std::size_t>(m_maxRecent));
  WriteRecentFileList();
}

void CWinApp::RemoveFromRecentFileList(const CString& path) {
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), path), m_recent.end());
  WriteRecentFileList();
}

void CWinApp::WriteRecentFileList() {
  // Goes through all slots up to the limit and deletes the unused keys, or a removed file would
  // come back at the next load.
  for (int i = 0; i < m_maxRecent; ++i) {
    std::string key = "File" + std::to_string(i + 1);
    if (i < static_cast<int>(m_recent.size())) WriteProfileFileName("Recent File List", key, m_recent[static_cast<std::size_t>(i)]);
    else DeleteProfileKey("Recent File List", key);
  }
}

CString CWinApp::GetModuleFileName() const {
  // Holds the path's own bytes rather than code page 1252 text, so show it through PathToUi, not
  // ToUi.
  return CString(PathFromUi(QCoreApplication::applicationFilePath()));
}
