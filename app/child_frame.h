#pragma once
// The song window: an MDI child whose splitters hold the fretboard pane with the side pane
// beside it (saved loops or the track list and overview, hidden at first), the score view,
// and the piano roll over the velocity lane; with the tempo and speed bar and a status bar.
#include <QString>
#include <optional>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/status_bar.h"
#include "res/command_ids.h"
#include "views/song_context.h"

class CColumnSplitter;
class CQVX20View;
class CTempoSpeedBar;

class CChildFrame : public CMDIChildWnd, public ISongWindow {
  QVX_DECLARE_CLASS(CChildFrame, CMDIChildWnd)
public:
  static constexpr int kTopRowIdeal = 105, kTopRowMin = 60, kScoreRowIdeal = 1000;
  static constexpr int kFretPaneWidth = 500, kFretPaneHeight = 120;
  static constexpr int kPianoRollHeight = 62, kVelocityHeight = 10;
  static constexpr int kTrackListWidth = 70, kTrackOverviewWidth = 10;
  static constexpr int kPianoRollRoom = 130, kScoreRowOut = 2000;
  static constexpr float kMaxTempo = 500.0f;

  CChildFrame();
  ~CChildFrame() override;
  bool LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) override;
  bool OnCreateClient(CCreateContext& context) override;

  CQVX20View* GetScoreView() const override { return m_score; }
  // The width of the fretboard pane in pixels.
  int GetFretPaneWidth() const;
  void SetStatusText(const CString& text, int pane) override;
  void ActivateSongWindow() override { ActivateFrame(); }
  void SetPaneText(const CString& text, int pane) { SetStatusText(text, pane); }
  CString GetStatusText(int pane) const;
  CTempoSpeedBar* GetTempoBar() const { return m_tempoBar; }
  CColumnSplitter* GetMainSplitter() const { return m_main; }
  CColumnSplitter* GetTopSplitter() const { return m_top; }
  CColumnSplitter* GetBottomSplitter() const { return m_bottom; }
  CColumnSplitter* GetTrackInfoSplitter() const { return m_trackInfo; }
  // The command that last rebuilt the side pane (32969 until one does).
  UINT GetSidePaneCommand() const { return m_sideCommand; }
  bool IsSidePaneShown() const;

  // 32967 saved loops, 32968 track list and overview, 32969 only shows the side column.
  void OnShowView(UINT command);
  void OnPianoRollView();
  void OnLoops();
  void OnToggleVoice();
  void OnTempoSelected(int index);
  void OnTempoEdited(const QString& text);
  // Shows a tempo in the tempo box without acting on it, and the speed presets.
  void ShowTempo(const QString& text, float preset0, float preset1);

  // The voice after F5: voice 1 -> voice 2, voice 2 or all voices -> voice 1.
  static int NextVoice(int voice);
  // The tempo a typed text gives: none below 1; above 500 it is 500 and corrected says
  // what the box should show then.
  static std::optional<float> TempoFromText(const QString& text, QString* corrected);

  void OnClose() override;
  void ActivateFrame() override;
  void OnMDIActivate() override;
  void OnIdleUpdateBars() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  IEditorContext* GetEditor() const;
  // A view made by the frame gets the editor and this window.
  void HandContext(CView* view);
  template <class View>
  View* MakeView(CDocument* doc);
  void RemoveSidePane();
  void SetSongTempo(float tempo);

  CColumnSplitter* m_main = nullptr;
  CColumnSplitter* m_top = nullptr;
  CColumnSplitter* m_trackInfo = nullptr;  // while the track panes are shown
  CColumnSplitter* m_bottom = nullptr;
  CQVX20View* m_score = nullptr;
  CTempoSpeedBar* m_tempoBar = nullptr;
  CStatusBar* m_statusBar = nullptr;
  bool m_activated = false;
  UINT m_sideCommand = cmd::ShowPianoRoll;
  bool m_settingTempoText = false;
};
