#pragma once
// The rhythm exercise view of the MIDI file player: every track of the file on a five-line
// staff, bar by bar, and a "Click Here" button. Play runs a bar of count-in clicks, then the
// file's notes silently while a click sounds on every beat; the view records the time of
// every note start and the button the time of every tap, and the taps of the last run are
// marked over the staves where they fell between the note starts.
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include "controls/activex_doc_control.h"
#include "platform/core/messages.h"

class CDC;

namespace qvxtools {

class CMidiDoc;

class CMidiView : public CControlView, public CMessageTarget {
public:
  static constexpr UINT kTapButtonId = 111;
  static constexpr int kCountInOffset = 480;  // the notes start one bar after the count-in
  static constexpr float kTempo = 120.0f;
  static constexpr int kFirstStaffY = -1000;
  static constexpr int kRowHeight = 1000;
  static constexpr int kFirstBarX = 750;

  explicit CMidiView(QWidget* parent);
  ~CMidiView() override;

  CMidiDoc* GetMidiDoc() const;
  bool OnCommand(UINT id, bool run) override;
  void OnInitialUpdate() override;

  void OnPlay();
  void OnStop();
  void OnTap();
  // Right button: 75 and 150 pixels per 1440 units in turn.
  void ToggleZoom();
  int GetZoom() const { return m_zoomX; }
  QPushButton* GetTapButton() const { return m_tapButton; }
  QScrollBar* GetScrollBar() const { return m_scrollBar; }

  // The mapping and the drawing of one paint, at the client size in pixels.
  void OnPrepareDC(CDC& dc) const;
  void OnDraw(CDC& dc);
  // Where a tap of the last run falls, in ticks of the file, from the note starts around it;
  // -1 when the run has no note start to measure by.
  std::int32_t TapTick(DWORD tapTime) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void DrawTaps(CDC& dc, int firstBar, int rowY, int clientWidth) const;

  QPushButton* m_tapButton = nullptr;
  QScrollBar* m_scrollBar = nullptr;
  int m_position = 0;
  int m_zoomX = 75, m_zoomY = 75;
  int m_clientWidth = 0, m_clientHeight = 0;
  // Ticks of the notes in the order they start, and where the last run's times begin.
  std::vector<std::int32_t> m_startTicks;
  std::size_t m_firstNoteTime = 0;
  std::size_t m_firstTapTime = 0;
  bool m_played = false;
};

}  // namespace qvxtools
