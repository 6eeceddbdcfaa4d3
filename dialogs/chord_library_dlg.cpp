/*
 * Runs the window around a chord grid: menu commands, list choices and file dialogs become calls
 * on CChordLibraryWnd, which holds the library itself. The dialog keeps the path of the open file,
 * and the title and the profile entry are updated when a library is opened or saved. Create must
 * follow construction, since it loads the library and shows the window. New, Open and closing pass
 * through QuerySave before the current chords are dropped, and command ids not handled here go on
 * to the grid.
 */
#include "dialogs/chord_library_dlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "dialogs/chord_library_wnd.h"
#include "platform/core/data_files.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/placement.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/win_app.h"

namespace {
constexpr int kGridLeft = 50, kGridTop = 32, kGridBottomMargin = 33;
constexpr std::size_t kChordPopup = 1;
}  // namespace

CChordLibraryDlg::CChordLibraryDlg(QWidget* parent) : CDialog(IDD, parent) {
  setWindowTitle(kCaption);
  // The window sizes freely; the grid follows.
  setMinimumSize(160, 120);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setSizeGripEnabled(true);
  setModal(false);
  if (QWidget* unused = GetDlgItem(IDC_SCROLL)) unused->hide();
  // Runs before the grid is created, so its shift of the direct children does not move the grid,
  // which resizeEvent places.
  BuildMenu();
  m_grid = new CChordLibraryWnd(this);
  m_grid->setObjectName("ChordGrid");

  // The list is filled before its signals are connected, so filling it does not filter. Both
  // signals are needed: arrow keys raise currentRowChanged without a click, and a click on the row
  // that is already current raises just itemClicked.
  if (auto* roots = qobject_cast<QListWidget*>(GetDlgItem(IDC_ROOTS))) {
    roots->clear();
    for (const char* root : ChordRootNames()) roots->addItem(root);
    roots->setCurrentRow(-1);
    connect(roots, &QListWidget::itemClicked, this, [this] { OnFilterChanged(); });
    connect(roots, &QListWidget::currentRowChanged, this, [this] { OnFilterChanged(); });
  }
  for (UINT id : {IDC_FAMILY, IDC_EXTENSION})
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)))
      connect(combo, &QComboBox::activated, this, [this] { OnFilterChanged(); });
  // The template's controls were moved down by the menu height, so the window grows by as much to
  // keep them all in view.
  resize(width(), height() + m_menuHeight);
}

CChordLibraryDlg::~CChordLibraryDlg() = default;

std::string CChordLibraryDlg::StandardLibraryPath() {
  std::string found = qvx::FindDataFile(CChordLibrary::kStandardName);
  if (!found.empty()) return found;
  // Else beside the program.
  const CWinApp* app = AfxGetApp();
  const std::string module = app ? std::string(app->GetModuleFileName()) : std::string();
  const std::size_t slash = module.find_last_of('/');
  // The slash is kept: "/opt/app/run" gives "/opt/app/" plus the standard name. A module name
  // without a slash gives the bare name, which is relative to the current directory.
  return (slash == std::string::npos ? std::string() : module.substr(0, slash + 1)) + CChordLibrary::kStandardName;
}

void CChordLibraryDlg::BuildMenu() {
  m_menuBar = new QMenuBar(this);
  // A native menu bar would leave the window on macOS, and the layout here reserves m_menuHeight
  // for it inside the window.
  m_menuBar->setNativeMenuBar(false);
  if (const auto* menu = CResources::Get().GetMenu(IDR_MENU))
    for (std::size_t i = 0; i < menu->size(); ++i) m_menuBar->addMenu(MakePopup(i, m_menuBar));
  m_menuHeight = m_menuBar->sizeHint().height();
  // The template's controls lie below the menu bar, as in a window whose menu is outside
  // its client area.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != m_menuBar) child->move(child->x(), child->y() + m_menuHeight);
}

// Builds a new popup at each call, owned by the parent. Each action captures its id by value and
// ends in OnCommand, so the menu bar and the context menu behave alike. Null for an index the
// resource does not have.
QMenu* CChordLibraryDlg::MakePopup(std::size_t index, QWidget* parent) {
  const auto* menu = CResources::Get().GetMenu(IDR_MENU);
  if (!menu || index >= menu->size()) return nullptr;
  const CMenuItemResource& popup = (*menu)[index];
  auto* m = new QMenu(MenuText(popup.text), parent);
  for (const CMenuItemResource& item : popup.items) {
    if (item.IsSeparator()) {
      m->addSeparator();
      continue;
    }
    const UINT id = item.id;
    QAction* a = m->addAction(MenuText(item.text));
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  return m;
}

void CChordLibraryDlg::Create() {
  const std::string path = GetProfileFileName("Files", "ChordLibrary", StandardLibraryPath());
  const bool anyChord = m_grid->LoadLibrary(path, true);
  // A library that does not read leaves the window without a file, as File > Open does.
  if (m_grid->GetLastRead() == CChordLibrary::ReadResult::Read) m_fileName = path;
  // A library that reads but holds no chord still becomes the file to save to, while the title
  // stays the plain caption.
  if (anyChord) SetCaption(path);
  // setCurrentIndex does not raise activated, so this does not filter again. Family index 0
  // matches the grid's starting filter of -1.
  for (UINT id : {IDC_FAMILY, IDC_EXTENSION})
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id))) combo->setCurrentIndex(0);
  RestoreWindowPlacement(this, kPlacementKey, 0);
  show();
  raise();
  activateWindow();
}

void CChordLibraryDlg::SetCaption(const std::string& path) {
  setWindowTitle(path.empty() ? QString(kCaption) : QString("Chord Library (%1)").arg(PathToUi(path)));
}

// Lays out the menu bar and the grid by hand. With a 600 by 400 window and a menu 24 high, the
// grid starts at (50, 56) and is 550 wide and 376 - 33 = 343 high, so it ends one pixel above the
// bottom edge. The max calls keep sizes from going negative in a small window.
void CChordLibraryDlg::resizeEvent(QResizeEvent* event) {
  CDialog::resizeEvent(event);
  m_menuBar->setGeometry(0, 0, width(), m_menuHeight);
  const int clientHeight = height() - m_menuHeight;
  m_grid->setGeometry(kGridLeft, m_menuHeight + kGridTop, std::max(0, width() - kGridLeft),
                      std::max(0, clientHeight - kGridBottomMargin));
}

void CChordLibraryDlg::OnFilterChanged() {
  ChordFilter& f = m_grid->Filter();
  // With no row selected the filter keeps its root, which starts as "All".
  if (QWidget* roots = GetDlgItem(IDC_ROOTS); roots && GetCurSel(roots) >= 0) f.root = GetItemText(roots, GetCurSel(roots));
  // The first entry stands for all families, so the list is one ahead of the family numbers: index
  // 3 filters for family 2.
  if (auto* family = qobject_cast<QComboBox*>(GetDlgItem(IDC_FAMILY)))
    f.family = family->currentIndex() <= 0 ? -1 : family->currentIndex() - 1;
  if (auto* ext = qobject_cast<QComboBox*>(GetDlgItem(IDC_EXTENSION)))
    f.extension = ext->currentIndex() < 0 ? CString("All") : GetWindowText(ext);
  m_grid->ApplyFilter();
}

std::string CChordLibraryDlg::AskFileName(bool save, const char* title) {
  if (s_fileDialogHook) return s_fileDialogHook(save);
  QFileDialog dialog(this, title, QString(), QString(kFileFilter));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A name typed without a suffix gets this one: "jazz" becomes "jazz.clb".
  dialog.setDefaultSuffix("clb");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return PathFromUi(dialog.selectedFiles().front());
}

bool CChordLibraryDlg::SaveToPath(std::string path) {
  if (path.empty()) {
    path = AskFileName(true, "Save Chord Library");
    if (path.empty()) return false;
    m_fileName = path;
  }
  // A failed save returns before the title and the profile change, so the next start does not open
  // a file that was not written.
  if (!m_grid->SaveLibrary(path)) return false;
  // The window and the next start follow the file saved.
  SetCaption(path);
  WriteProfileFileName("Files", "ChordLibrary", path);
  return true;
}

// True means the caller may discard the library: it is unchanged, was saved, or the user gave it
// up.
bool CChordLibraryDlg::QuerySave() {
  if (!m_grid->IsModified()) return true;
  switch (AfxMessageBox("Changes have been made to this library. Do you want to save it?", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveToPath(m_fileName);
    case IDNO: return true;
    default: return false;
  }
}

void CChordLibraryDlg::OpenLibrary(const std::string& path, bool replace) {
  m_grid->LoadLibrary(path, replace);
  // A file that did not read is never the window's: Save must not overwrite it, and the
  // next start does not open it again.
  if (m_grid->GetLastRead() != CChordLibrary::ReadResult::Read) return;
  // Appended chords belong to the library already open, so its path and title stay and Save writes
  // the merged library there. Marking it modified makes QuerySave ask before they are lost.
  if (!replace) {
    m_grid->SetModified();
    return;
  }
  m_fileName = path;
  SetCaption(path);
  WriteProfileFileName("Files", "ChordLibrary", path);
}

bool CChordLibraryDlg::OnCommand(UINT id) {
  switch (id) {
    case cmd::LibraryNew:
      if (!QuerySave()) return true;
      // Without a path the next Save asks for one instead of overwriting the file opened before.
      m_fileName.clear();
      m_grid->ClearLibrary();
      SetCaption({});
      return true;
    case cmd::LibraryOpen: {
      const std::string path = AskFileName(false, "Open Chord Library");
      // The file is chosen first, so cancelling the file dialog raises no question about saving.
      // The old library is saved before the new one replaces it.
      if (!path.empty() && QuerySave()) OpenLibrary(path, true);
      return true;
    }
    case cmd::FileSave: SaveToPath(m_fileName); return true;
    case cmd::FileSaveAs: {
      const std::string path = AskFileName(true, "Save Chord Library As");
      // A cancel must end here, because SaveToPath takes an empty path as a request to ask again.
      if (path.empty()) return true;
      SaveToPath(path);
      m_fileName = path;
      return true;
    }
    case cmd::LibraryAppend: {
      const std::string path = AskFileName(false, "Append Chord Library");
      if (!path.empty()) OpenLibrary(path, false);
      return true;
    }
    case cmd::DialogExit: OnClose(); return true;
    default: return m_grid->OnCommand(id);
  }
}

void CChordLibraryDlg::OnClose() {
  if (!QuerySave()) return;
  SaveWindowPlacement(this, kPlacementKey);
  hide();
  // OnClose can run from an action of this window's own menu, so deletion waits for the event loop
  // instead of destroying the sender during its signal.
  deleteLater();
}

void CChordLibraryDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* popup = MakePopup(kChordPopup, this);
  if (!popup) return;
  // exec returns after the chosen action has run, so the popup can be deleted right after it.
  popup->exec(event->globalPos());
  delete popup;
}
