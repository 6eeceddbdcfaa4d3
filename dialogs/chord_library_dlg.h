#pragma once
// The chord library window: a modeless tool window of the main frame with a File and a
// Chord menu, the root list, the family and extension lists and the chord grid.
#include <QString>
#include <string>

#include "platform/ui/dialog.h"
#include "res/command_ids.h"

class CChordLibraryWnd;
class CQVX20Doc;
class QMenu;
class QMenuBar;

class CChordLibraryDlg : public CDialog {
public:
  static constexpr UINT IDD = 226;
  static constexpr UINT IDR_MENU = 228;
  enum : UINT { IDC_ROOTS = 1033, IDC_FAMILY = 1151, IDC_EXTENSION = 1152, IDC_SCROLL = 1153, IDC_GRID = 1000 };
  static constexpr const char* kCaption = "QVX Chord Libraries";
  static constexpr const char* kFileFilter = "QVX Chord Libraries (*.clb)";
  static constexpr const char* kPlacementKey = "ChordLib";

  explicit CChordLibraryDlg(QWidget* parent = nullptr);
  ~CChordLibraryDlg() override;

  // Kept only; the grid looks the active song up itself.
  void SetDocument(CQVX20Doc* doc) { m_pDocument = doc; }
  // Opens the library named in the profile (else the standard one), restores the
  // placement and shows the window.
  void Create();

  CChordLibraryWnd* GetGrid() const { return m_grid; }
  const std::string& GetFileName() const { return m_fileName; }
  // Runs a menu command as the menu does.
  bool OnCommand(UINT id);

  // With an empty path asks for one. Refuses the standard library. True when saved.
  bool SaveToPath(std::string path);
  // Asks whether to save a changed library; false when the user cancels or the save fails.
  bool QuerySave();
  // The close box, Escape and File > Exit: asks, saves the placement and closes.
  void OnClose();

  // The standard library's path: beside the program, in its data folder, or in the
  // program folder.
  static std::string StandardLibraryPath();

  // Tests: the file dialogs' answers (empty: cancelled), in place of the dialogs.
  static inline std::function<std::string(bool save)> s_fileDialogHook;

protected:
  void OnOK() override {}
  void OnCancel() override { OnClose(); }
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void BuildMenu();
  QMenu* MakePopup(std::size_t index, QWidget* parent);
  void OpenLibrary(const std::string& path, bool replace);
  void SetCaption(const std::string& path);
  std::string AskFileName(bool save, const char* title);
  void OnFilterChanged();

  CChordLibraryWnd* m_grid = nullptr;  // a child of the dialog
  QMenuBar* m_menuBar = nullptr;
  int m_menuHeight = 0;
  std::string m_fileName;
  CQVX20Doc* m_pDocument = nullptr;  // not owned, not used
};
