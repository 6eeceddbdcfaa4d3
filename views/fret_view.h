#pragma once
// The fretboard pane above the score: the current track's neck with a marker on every fret
// position the track's notes use. Pressing the neck sounds the note; while the song is
// edited the release puts it in (Shift builds a chord), and with the select tool it picks
// the cell whose fingering the keys set. Playback and selections show their notes on it.
#include <QPointer>
#include <array>
#include <set>

#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/playback_views.h"
#include "views/song_context.h"

class CEvent2;
class CNote2;
class CQVX20Doc;
class CModuleFretWnd;
class QPushButton;

// The sprite that shows a note's fingering for a hand (0 fretting, 1 picking), from the
// mark's glyph.
int FretMarkerSprite(unsigned char glyph, bool openString, int hand);
// The fingering character a key types on the pane, 0 for none: arrows and the keypad's
// plus and minus give strokes, P/M/I/A and T fold to the stored case, U/D to strokes.
char FretKeyToMark(int qtKey, const QString& text, bool keypad);

class CFretView : public CView, public CSongPane, public IFretPlaybackView {
  QVX_DECLARE_CLASS(CFretView, CView)
public:
  static constexpr int kNeckLeft = 15, kNeckRight = 655, kNeckHeight = 120;
  static constexpr int kMaxFirstFret = 15;
  static constexpr COLORREF kPressTextColor = 0xFFFFC8;
  static constexpr const char* kFingerChars = "01234TpmiaPMIAUDud+-";

  CFretView();
  ~CFretView() override;
  CQVX20Doc* GetSong() const;

  // The grid of note counts of the current track, voices 1 and 2.
  void RecountNotes();
  // Draws the neck again with a baked marker on every cell the grid counts.
  void RebuildMarkers();
  // The document put in (add) or took out a note at the cell.
  void UpdateNoteCount(int string, int fret, const CString& text, bool add);
  void ShowNoteMarker(CNote2* note, bool show) override;
  void EraseNoteMarkers() override;
  // Markers of the event's notes (its selected ones when selectedOnly) with their fingering.
  virtual void ShowEventNotes(CEvent2* event, int selectedOnly);
  void InvalidateFretboard();

  int GetCount(int string, int fret) const { return m_counts[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)]; }
  int GetFirstFret() const { return m_firstFret; }
  int GetHand() const { return m_hand; }
  int GetSelectedString() const { return m_selString; }
  int GetSelectedFret() const { return m_selFret; }
  CModuleFretWnd* GetNeck() const { return m_neck; }
  // The name of a cell of the current track (first spelling).
  CString CellName(int string, int fret) const;

  // What the neck and the buttons report.
  void OnCommandId(UINT id);
  LRESULT OnFretboardPress(WPARAM cell, LPARAM flags);
  LRESULT OnFretboardRelease(WPARAM cell, LPARAM flags);
  // A key typed on the pane or the neck; true when it was used.
  bool OnKey(int qtKey, const QString& text, bool keypad);

  void OnInitialUpdate() override;
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int CellNote(int string, int fret) const;
  // The note-entry cursor while the song is edited with the note tool.
  void UpdateCursor();
  // Puts a note of the cell in; true when one went in.
  bool InsertCell(int string, int fret, bool advance);

  int m_pressedNote = 0;  // the note the last press sounded
  std::set<std::pair<int, int>> m_lit;  // (string, fret) of the notes shown sounding
  CModuleFretWnd* m_neck = nullptr;
  QPushButton* m_buttons[4] = {};
  int m_hand = 0;
  int m_firstFret = 0;
  std::array<std::array<int, 25>, 6> m_counts{};
  int m_selString = -1, m_selFret = -1;
};
