#pragma once
// The application object: command line, document templates, the recent-file list, the
// message loop over QApplication, and the last stop of the command route.
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/ui/cmd_target.h"

class QObject;
class QEvent;
class CDocument;
class CMultiDocTemplate;
class CMDIFrameWnd;
class CFrameWnd;
class CModalFocusKeeper;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// The framework's command line: a file to open, /p FILE to print it, /n or nothing for a
// new document; /Embedding, /Automation and /dde start without splash. Switches start
// with '/' or '-' and are known words, so an absolute path is taken as a file.
class CCommandLineInfo {
public:
  enum ShellCommand { FileNew, FileOpen, FilePrint, FileDDE, FileNothing };
  ShellCommand m_nShellCommand = FileNew;
  CString m_strFileName;
  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;

  // args without the program name.
  void Parse(const std::vector<std::string>& args);
};

class CWinApp : public CCmdTarget {
  QVX_DECLARE_CLASS(CWinApp, CCmdTarget)
public:
  CWinApp();
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // InitInstance, the message loop, ExitInstance; the process's exit code.
  int Run();
  // Sees every event of the program before its receiver; true swallows it.
  virtual bool PreTranslateMessage(QObject* target, QEvent* event) { return false; }

  void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
  const std::vector<std::unique_ptr<CMultiDocTemplate>>& GetDocTemplates() const { return m_templates; }
  // Opens a file through the first template; a document already open on that path only
  // gets its window activated. Null when nothing was opened.
  virtual CDocument* OpenDocumentFile(const char* path);
  // The framework's File New: a new document of the first template.
  CDocument* OnFileNewDocument();
  // Every open document.
  std::vector<CDocument*> GetOpenDocuments() const;
  // Asks every modified document whether to save; false when one answer keeps it open.
  bool SaveAllModified();
  void CloseAllDocuments();

  // Parses QCoreApplication's arguments (Qt's own are already removed).
  void ParseCommandLine(CCommandLineInfo& info) const;
  // The arguments after the program's name, as the system's bytes: a file name keeps its own.
  static std::vector<std::string> CommandLineArguments(const QStringList& arguments);
  // Opens, prints or makes a new document as the command line says; false on failure.
  virtual BOOL ProcessShellCommand(CCommandLineInfo& info);

  // Recent files in profile section "Recent File List" ("File1".."FileN").
  void LoadStdProfileSettings(int maxRecent = 4);
  void AddToRecentFileList(const CString& path);
  void RemoveFromRecentFileList(const CString& path);
  const std::vector<CString>& GetRecentFiles() const { return m_recent; }

  // Shows the help file's topic for a help context (the framework's help commands come
  // here); nothing by default.
  virtual void WinHelp(unsigned context, UINT command) {}

  // The running program's full path.
  CString GetModuleFileName() const;

  CMDIFrameWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

private:
  void WriteRecentFileList();
  std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
  std::vector<CString> m_recent;
  int m_maxRecent = 0;
  std::unique_ptr<QObject> m_filter;
  std::unique_ptr<CModalFocusKeeper> m_focusKeeper;
};

CWinApp* AfxGetApp();
CMDIFrameWnd* AfxGetMainWnd();
