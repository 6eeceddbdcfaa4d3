#pragma once
// The scale fretboard ("QVXTools.Fretboard"): a board that marks every position of a scale
// or chord over a tonic between two frets, draws single markers, selects markers with a
// Ctrl rubber band, reports presses and releases as events and, with AutoPlay, sounds the
// pressed note. Two lists under the board (tonic and scale) redraw the scale.
#include <QComboBox>
#include <QPointer>
#include <QRubberBand>
#include <vector>

#include "controls/fretboard_wnd.h"
#include "controls/music_scale.h"
#include "controls/ole_control.h"
#include "controls/scale_note.h"
#include "model/theory/tuning.h"
#include "platform/core/messages.h"

namespace qvxtools {

// The board: scale markers (CScaleNote copies) painted over the board picture, grey until
// selected; Ctrl and the left button drag a band that selects the markers inside it.
class CScaleFretWnd : public CFretboardWnd {
public:
  void ClearNotes() { m_notes.clear(); }
  void AddNote(const CScaleNote& note);
  std::vector<CScaleNote>& Notes() { return m_notes; }
  const std::vector<CScaleNote>& Notes() const { return m_notes; }
  // Selects exactly the markers between the two cells (inclusive, in either order).
  void SelectBetween(FretCell a, FretCell b);
  void CopyBoardTo(CDC* dc) const override;
  bool IsBanding() const { return m_band != nullptr; }

protected:
  void OnLButtonDown(LPARAM flags, CPoint point) override;
  void OnLButtonUp(LPARAM flags, CPoint point) override;
  void OnMouseMove(LPARAM flags, CPoint point) override;

private:
  std::vector<CFretNote> m_fretNotes;  // nothing fills it
  std::vector<CScaleNote> m_notes;
  QPointer<QRubberBand> m_band;
  CPoint m_bandStart;
};

class CQVXTool2Ctrl : public COleControl, public CMessageTarget {
public:
  enum : DISPID {
    kAutoPlay = 1, kDrawScale = 2, kDrawNote = 3, kScaleCount = 4, kCurrentScale = 5, kClear = 6,
    kSelectAll = 7, kNoteSelected = 8
  };
  enum : DISPID { kFretDown = 1, kFretMove = 2, kFretUp = 3, kFretDblClick = 4, kNoteClick = 5 };
  static constexpr int kScaleListId = 109;
  static constexpr int kTonicListId = 110;
  static constexpr COLORREF kBackground = RGB(0, 0, 0);
  static constexpr COLORREF kTonicBack = RGB(255, 0, 0);
  static constexpr COLORREF kStepBack = RGB(255, 255, 0);

  CQVXTool2Ctrl();
  ~CQVXTool2Ctrl() override;

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // The script members; calls before the window exists change nothing on the board.
  // E_INVALIDARG for a key type outside the table; frets are taken within 0-24.
  HRESULT DrawScale(const CString& tonic, int keyType, int lowFret, int highFret, const CString& strings);
  // Off-board positions are ignored.
  void DrawNote(int string, int fret, const CString& text, COLORREF back, COLORREF textColor);
  void Clear();
  void SelectAll(BOOL select);
  BOOL GetNoteSelected(short string, short fret) const;
  void SetNoteSelected(short string, short fret, BOOL select);
  short ScaleCount() const { return static_cast<short>(m_scales.size()); }

  BOOL m_AutoPlay = TRUE;
  short m_BorderStyle = 0;

  CScaleFretWnd* GetBoard() const { return m_board.data(); }
  QComboBox* GetScaleList() const { return m_scaleList.data(); }
  QComboBox* GetTonicList() const { return m_tonicList.data(); }
  const CMusicScale& GetCurrentScale() const { return m_currentScale; }
  const std::vector<CMusicScale>& GetScales() const { return m_scales; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* dc, const CRect& bounds) override;

protected:
  int OnCreate() override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;

private:
  void OnFretPress(WPARAM wParam);
  void OnFretRelease(WPARAM wParam);
  void OnListChange();

  CMusicScale m_currentScale;
  std::vector<CMusicScale> m_scales;
  CQVXTuning m_tuning;
  QPointer<CScaleFretWnd> m_board;
  QPointer<QComboBox> m_scaleList;
  QPointer<QComboBox> m_tonicList;
};

// An OLE_COLOR as a colour: system colours (top byte 0x80) become the system's colour.
COLORREF TranslateOleColor(std::uint32_t color);

}  // namespace qvxtools
