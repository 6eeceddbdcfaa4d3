#pragma once
// The application object: start-up, the settings read at start, the program-wide globals,
// the MIDI output device choice, the spare output, and the application's commands.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/win_app.h"

class CMidiOutput;
class CMainFrame;

// The program directory with its trailing separator (the system's bytes), set at start-up.
extern CString gProgramDir;
// "Note Length Control": 1 refuses a note whose length does not fit its place.
extern int gLengthControl;
int GetLengthControl();
// Fills the description of the music font (height -120, "Veskar Special") and returns it.
LOGFONT& GetMusicLogFont(LOGFONT& lf);
// The folder part of a program path, up to and including its last separator ("" without one).
CString ProgramDirFromPath(const CString& path);

class CQVX20App : public CWinApp {
  QVX_DECLARE_CLASS(CQVX20App, CWinApp)
public:
  CQVX20App();
  ~CQVX20App() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  bool PreTranslateMessage(QObject* target, QEvent* event) override;
  // Songs by extension (.gxw, .xrc); pages (.htm, .html) and lessons (.chm, .pqn) go to
  // the browser and give OpenedWithoutDocument(); null for any other file.
  CDocument* OpenDocumentFile(const char* path) override;
  // What OpenDocumentFile gives for a file opened in the browser.
  static CDocument* OpenedWithoutDocument();
  // The lesson browser's address of a lesson file: its start page.
  static CString LessonAddress(const CString& path);
  // A folder to be remembered: one that is not a temporary folder.
  static bool IsRememberedFolder(const CString& folder);

  short GetMidiDevice() const { return m_midiDevice; }
  // Switches the main frame's output to the device and opens it; the result of Open.
  BOOL SetMidiDevice(short id);
  CMidiOutput* GetSpareMidiOutput() const { return m_spareOutput.get(); }

  // File New: the first call (the shell's at start-up) is swallowed; every later one
  // makes a new song.
  void OnFileNew();
  virtual void OnFileOpen();
  // Open Lesson (33064): a lesson file chosen in the Lessons folder.
  virtual void OnOpenLesson();
  // The maker's pages (33105-33107) in the desktop's web browser.
  void OnWebSite(UINT id);
  // The address the web command opens ("" for other ids).
  static CString WebSiteAddress(UINT id);
  // The help file's topic for the help context (33009 of the browser gives 0x840).
  static CString HelpTopic(unsigned context);
  // Shows the topic of "QVX20.chm" for the context in the help window.
  void WinHelp(unsigned context, UINT command) override;
  // The tip of the day, with no parent (command 120).
  void OnTipOfTheDay();
  bool IsFileNewGuardSet() const { return m_fileNewGuard != 0; }

  // For tests: the arguments start-up parses in place of the process's.
  void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); m_argsSet = true; }
  // The shell command line parsed at start-up.
  const CCommandLineInfo& GetCommandLineInfo() const { return m_cmdInfo; }
  CMainFrame* GetMainFrame() const;

private:
  void ParseArgs(CCommandLineInfo& info) const;
  void ShowTipAtStartup();
  void RunStartupChooser();
  void RegisterFileTypes();
  void OnAppAbout();
  // Asks for a file to open with the filter, starting in the folder; "" when cancelled.
  virtual CString AskOpenFileName(const char* filter, const CString& folder);

  std::unique_ptr<CMidiOutput> m_spareOutput;
  short m_midiDevice = -1;  // the frame reads it before the profile is read
  int m_fileNewGuard = 0;
  std::unique_ptr<CMainFrame> m_mainFrame;
  CCommandLineInfo m_cmdInfo;
  std::vector<std::string> m_args;
  bool m_argsSet = false;
};

CQVX20App* GetQVX20App();
// The running program's main frame, or null.
CMainFrame* GetQVX20MainFrame();
