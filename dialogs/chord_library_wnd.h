#pragma once
// The chord library's grid: holds one library, shows the chords that pass the root,
// family and extension filters as diagrams in a scrolling grid, plays a clicked chord and
// lets it be dragged into a song as "QVX_CHORD". Also the chord commands New, Edit, Copy,
// Delete and Library Info.
#include <QPoint>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/chord_library.h"
#include "platform/core/geometry.h"
#include "res/command_ids.h"

class CDC;
class CQVX20Doc;
class QScrollBar;

// The grid's geometry in logical units: 1440 to the inch at 75 pixels, y up, the window
// origin at (-60, 200).
struct ChordGridLayout {
  static constexpr int kMinCell = 1000;
  static constexpr int kRowGap = 180;
  static constexpr int kFrameWidth = 900, kFrameHeight = 1080;
  int columns = 0;  // fewer than 2: nothing is drawn
  int cellWidth = 0;
  int rows = 0;  // rows that fit
  int rowPitch = 0;

  // From the client size in pixels.
  static ChordGridLayout FromClient(CSize client);
  // Isotropic mapping of the grid.
  static void PrepareDC(CDC& dc);
  // Pixels to logical units and back.
  static CPoint ToLogical(CPoint device);
  static CRect ToDevice(CRect logical);
  bool Draws() const { return columns >= 2; }
  // The shown index of a click at a device point, clamped to the last shown chord; -1 with
  // nothing shown.
  int HitIndex(CPoint device, int topRow, int shownCount) const;
  // Where the i-th drawn cell's chord goes (logical).
  CPoint CellOrigin(int i) const { return {(i % columns) * cellWidth, -rowPitch * (i / columns)}; }
};

// Filters of the grid: "All" or a root name; -1 or a family 0-4; "All" or an extension.
struct ChordFilter {
  CString root = "All";
  int family = -1;
  CString extension = "All";
  bool Passes(const CQVXChord& chord) const;
};

// A total order of chord names: root in the root list's order (C, C+, D-, D, ..., B; names
// without a root last), then the rest of the name.
bool ChordNameLess(const CString& a, const CString& b);
// The roots of the root list, "All" first.
const std::vector<const char*>& ChordRootNames();

class CChordLibraryWnd : public QWidget {
public:
  static constexpr const char* kDragFormat = "QVX_CHORD";

  explicit CChordLibraryWnd(QWidget* parent = nullptr);
  ~CChordLibraryWnd() override;

  CChordLibrary& Library() { return m_library; }
  const CChordLibrary& Library() const { return m_library; }

  // Reads a file (replace: Open; else Append) and shows its message when it fails.
  // True when the library then holds a chord.
  bool LoadLibrary(const std::string& path, bool replace);
  // How the last LoadLibrary's read ended.
  CChordLibrary::ReadResult GetLastRead() const { return m_lastRead; }
  // Writes the library; false when refused or failed (the message has been shown).
  bool SaveLibrary(const std::string& path);
  bool IsModified() const { return m_library.IsModified(); }
  void SetModified() { m_library.SetModified(); }
  // Empties title, creator, description and chords.
  void ClearLibrary();

  ChordFilter& Filter() { return m_filter; }
  // Rebuilds the shown list from the filters, sorted, from the top.
  void ApplyFilter();
  const std::vector<CQVXChord*>& GetShown() const { return m_shown; }
  int GetSelectedIndex() const { return m_selected; }
  CQVXChord* GetSelectedChord() const;
  int GetTopRow() const { return m_topRow; }
  ChordGridLayout GetLayout() const;

  // A left click at a point of the grid: selects and plays the chord there. Returns the
  // shown index, -1 when nothing is shown.
  int ClickAt(QPoint point);
  // The record a drag of the selected chord carries; empty with nothing selected.
  std::vector<std::uint8_t> SelectedDragPayload() const;

  // The chord commands.
  bool OnCommand(UINT id);
  void OnNewChord();
  void OnEditChord();
  void OnCopyChord();
  void OnDeleteChord();
  void OnLibraryInfo();

  // The song the chords look their tuning up in: the active song, else the grid's scratch
  // document. Looked up at every use, so a closed song is never used.
  CQVX20Doc* ChordDocument();
  // The grid's picture (white background, the shown chords from the top row).
  QImage Render();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  QSize ClientSize() const;
  void UpdateScrollRange();
  void OnScroll(int action);
  // Runs the edit dialog on a copy; true on Accept, with the result in the copy.
  bool EditChord(CQVXChord& chord, bool showStyle);
  void SelectIndex(int index);

  CChordLibrary m_library;
  CChordLibrary::ReadResult m_lastRead = CChordLibrary::ReadResult::Read;
  ChordFilter m_filter;
  std::vector<CQVXChord*> m_shown;  // points into the library's chords; rebuilt with them
  int m_selected = 0;
  int m_topRow = 0;
  int m_lastColumns = 1;
  std::unique_ptr<CQVX20Doc> m_scratch;
  QScrollBar* m_scrollBar = nullptr;
  QPoint m_pressPoint;
  bool m_dragArmed = false;
};
