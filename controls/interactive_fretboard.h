#pragma once
// The interactive fretboard ("QVXTools.Fretboard2 Control"): a self-drawn board in five
// sizes with one mark per string and fret. Clicks toggle marks (one per string in chord
// mode) and, with AutoCheck, are judged against the current scale; a page presets marks,
// marks a scale over a root, checks the marks and plays them as a scale (with count-in,
// clicks and the playing note lit) or as a chord. A context menu offers Play or Stop, Draw
// Scale, Clear and the property page.
#include <QPointer>
#include <array>
#include <map>
#include <vector>

#include "controls/music_scale.h"
#include "controls/ole_control.h"
#include "model/theory/tuning.h"
#include "platform/core/messages.h"

class QDialog;

namespace qvxtools {

class CMidiOutput;

class CQVXTool8Ctrl : public COleControl, public CMessageTarget {
public:
  enum : DISPID {
    kOrientation = 1, kPlay = 2, kChordMode = 3, kShowNotes = 4, kAutoCheck = 5, kSaveData = 6, kShowDots = 7,
    kShowNut = 8, kInitialNotes = 9, kTempo = 10, kPlaybackRhythm = 11, kMetronome = 12, kLoops = 13, kFret = 14,
    kFretCount = 15, kRootNote = 16, kScaleType = 17, kSize = 18, kStringLimits = 19, kScaleSteps = 20,
    kSetSteps = 21, kDrawNote = 22, kClear = 23, kPlayChord = 24, kPlayScale = 25, kDrawScale = 26,
    kCheckNotes = 27
  };
  enum : DISPID { kFretDownEvent = 1, kFretUpEvent = 2, kFretDblClickEvent = 3, kCorrectAnsEvent = 4, kIncorrectAnsEvent = 5 };
  // Context-menu commands.
  static constexpr UINT ID_PLAY_STOP = 32774;
  static constexpr UINT ID_DRAW_SCALE = 32770;
  static constexpr UINT ID_CLEAR = 57632;
  static constexpr UINT ID_PROPERTIES = 32771;

  static constexpr int kStrings = 6;
  static constexpr int kFrets = 25;  // open string and frets 1-24
  static constexpr int kUnit = 280;  // a string's spacing in logical units
  static constexpr int kMaxRepeats = 100;
  // Bit 13 marks an info word as a note's, so that every note record has one.
  static constexpr DWORD kNoteInfo = 1u << 13;

  using Marks = std::array<std::array<BYTE, kFrets>, kStrings>;

  CQVXTool8Ctrl();
  ~CQVXTool8Ctrl() override;

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // The marks list: "10,13,25". Tokens shorter than two characters, or with a fret above
  // 24, are skipped.
  void SetMarks(const CString& list);
  // The marks as a list, string by string and by rising fret.
  CString MarksList() const;
  const Marks& GetMarks() const { return m_marks; }
  BYTE Mark(int string, int fret) const { return m_marks[string][fret]; }

  // Property puts, with their limits.
  void SetFret(int fret);
  void SetFretCount(int count);
  void SetSize(int size);
  void SetTempo(float tempo);
  void SetRhythm(const CString& rhythm);
  void SetLoops(int loops);
  void SetRootNote(const CString& root);
  void SetScaleType(int type);
  void SetScaleSteps(const CString& steps);
  void SetInitialNotes(const CString& notes);

  void SetSteps(const CString& steps, const CString& name);
  // nString counts from 1; positions off the board are ignored.
  void DrawNote(int string, int fret, int show);
  void Clear();
  void DrawScale();
  // The marks outside the scale; with a colour, they take its red byte as their mark (a
  // colour whose red byte is 0 or 1 marks them red, as 2 does).
  short CheckNotes(std::int32_t answerColor);
  void PlayMarks(int mode);
  void PlayChord(int length);
  void HighlightNote(int string, int fret, COLORREF color);

  // The cell under a point of the window, or false when it lies off the marks.
  bool CellAt(CPoint point, int& string, int& fret) const;
  // Design mode (the container's user mode off); the lesson browser is always in user mode.
  void SetUserMode(bool user) { m_userMode = user; }
  bool IsPlaying() const { return m_playing; }
  const CMusicScale& GetScale() const { return m_scale; }
  const std::map<std::pair<int, int>, COLORREF>& Highlights() const { return m_highlights; }
  // The context menu's items as shown now ("" for a separator).
  std::vector<CString> MenuItems() const;
  void OnCommand(UINT id);
  // The property frame with the control's page; the caller owns it.
  QDialog* CreatePropertyFrame(QWidget* parent);

  // Rhythm letters as ticks (120 to the quarter note).
  static int LetterTicks(char letter);
  // The mapping's viewport size for a Size.
  static CSize Viewport(int size);

  // Properties stored as they are.
  BOOL m_Orientation = FALSE, m_Play = TRUE, m_ChordMode = FALSE, m_ShowNotes = TRUE, m_AutoCheck = FALSE;
  BOOL m_ShowDots = TRUE, m_ShowNut = TRUE, m_Metronome = TRUE;
  CString m_SaveData, m_StringLimits;
  // Properties with limits (read through the interface; set through the Set functions).
  short m_Fret = 0, m_FretCount = 5, m_Size = 2, m_Loops = 2, m_ScaleType = 0;
  float m_Tempo = 120.0f;
  CString m_RootNote, m_ScaleSteps, m_InitialNotes, m_PlaybackRhythm = "e";

  // Stored values: the puts' limits, the marks, and the scale from root, type and steps.
  void OnPropertiesLoaded() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* dc, const CRect& bounds) override;

protected:
  int OnCreate() override;
  void OnDestroy() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;

private:
  void PrepareDC(CDC* dc);
  int Note(int string, int fret) const { return m_tuning.GetStringNote(string) + fret; }
  void Repaint();
  void Queue(int string, int fret, const std::vector<int>& durations, DWORD& t, std::size_t& r);
  CMidiOutput& Output();

  bool m_playing = false;
  CRect m_bounds;
  CMusicScale m_scale;
  short m_releaseNote = 0;
  Marks m_marks{};
  CQVXTuning m_tuning;
  bool m_userMode = true;
  std::map<std::pair<int, int>, COLORREF> m_highlights;  // lit notes until the next full repaint
};

}  // namespace qvxtools
