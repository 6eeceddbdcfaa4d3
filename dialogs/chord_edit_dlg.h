#pragma once
// The chord edit dialog: a working copy of a chord edited on a fretboard, with its name,
// family, fingering style and base fret; the caller's chord changes only on Accept.
#include "model/chord.h"
#include "model/theory/tuning.h"
#include "platform/ui/dialog.h"

class CChordFretWnd;
class CQVX20Doc;

class CChordEditDlg : public CDialog {
public:
  static constexpr UINT IDD = 231;
  enum : UINT {
    IDC_PLAY = 1000,
    IDC_FRAME = 1013,
    IDC_STYLE = 1019,
    IDC_STYLE_LABEL = 1097,
    IDC_FAMILY = 1151,
    IDC_BASE_FRET = 1153,
    IDC_NAME = 1156,
    IDC_BASE_FRET_TEXT = 1157,
    IDC_SHOW_NOTES = 1158,
    IDC_SHOW_FINGERS = 1159,
    IDC_TRANSPOSE = 1192,
    IDC_FRETBOARD = 5000,
  };
  static constexpr int kMaxBaseFret = 24;
  static constexpr std::uint8_t kLowestNote = 1, kHighestNote = 127;

  explicit CChordEditDlg(QWidget* parent = nullptr);
  ~CChordEditDlg() override;

  // Keeps the caller's chord and edits a copy of it; the base fret 1 shows as 0.
  void SetChord(CQVXChord* chord);
  void SetDocument(CQVX20Doc* doc) { m_pDocument = doc; }
  // The tuning the fretboard's frets count from (the library's, or the chord's track's).
  void SetTuning(const CQVXTuning& tuning);
  // After SetChord; false hides the fingering style and its label.
  void ShowFingeringStyle(bool show) { m_showStyle = show; }

  const CQVXChord& GetWorkingChord() const { return m_working; }
  int GetBaseFretValue() const { return m_baseFret; }
  CChordFretWnd* GetFretboard() const { return m_fretboard; }

  // A press on the fretboard: the open string that sounds goes unplayed, the note it
  // already sounds changes its spelling, any other note is set. The right button does nothing.
  void OnFretboardPress(int string, int fret, bool right);
  // The base-fret arrows (-1, +1; 0 for any other scroll code).
  void OnBaseFretScroll(int step);
  // The transpose arrows; a move that would take a played string out of 1..127 does nothing.
  void OnTranspose(int semitones);
  // 0 note names, 1 fingers.
  void SetDisplay(int display);

  int m_nDisplay = -1;
  CString m_strName;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

private:
  CQVXChord* m_pChord = nullptr;  // the caller's, not owned
  CQVX20Doc* m_pDocument = nullptr;  // not owned
  CQVXChord m_working;
  CQVXTuning m_tuning;
  int m_baseFret = 0;
  bool m_showStyle = true;
  CChordFretWnd* m_fretboard = nullptr;  // a child of the dialog
};

// Installs the chord edit dialog as the editor of chord diagrams placed in songs (they are
// edited in the tuning of the song's current track), and the chord name dialog.
void InstallChordDialogs();
