#pragma once
// The program's main window: the MDI frame with its nine toolbars, the status bar with its
// clock, the MIDI output and input, the editing tool state and the playback registration.
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <string>

#include "dialogs/chord_library_dlg.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "model/clip_buffer.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "views/song_context.h"
#include "views/tool_state.h"

class CMidiOutput;
class CQVXSymbol;
class CNote2;
class CMidiInput;
class CQVX20Doc;
class CChildFrame;
class CCountdownTimerDlg;
class CMetronomeDlg;
class CQVXBrowserFrame;
class QToolButton;

class CMainFrame : public CMDIFrameWnd, public IEditorContext {
  QVX_DECLARE_CLASS(CMainFrame, CMDIFrameWnd)
public:
  // The popup menus of the voices button (its first popup).
  static constexpr UINT kVoicesMenu = 169;
  // The nine bars in member order.
  enum Bar { MainBar, TabEdit, MainEditing, Dynamics, Notes, Notes2, BarSymbols1, Graphics, Fingerings, kBarCount };
  struct BarInfo {
    const char* caption;
    UINT resourceId;
    UINT barId;
  };
  static const BarInfo kBars[kBarCount];

  CMainFrame();
  ~CMainFrame() override;

  // Creation: the frame, its bars, status bar, output and input (OnCreate's steps).
  bool LoadFrame(UINT resourceId) override;

  CMidiOutput* GetMidiOutput() const override { return m_pMidiOutput; }
  CMidiInput* GetMidiInput() const { return m_midiInput.get(); }
  // Sounds one note at once (program < 0: no program change).
  void PlayNote(BYTE note, BYTE velocity, BYTE channel, int program) override;
  void SendProgramChange(BYTE program, BYTE channel);
  // Sounds a note of the song with its bend and slide.
  void PreviewNote(const CNote2* note) override;
  void SetPlaybackTarget(CQVX20Doc* doc, CChildFrame* frame);
  // TRUE: no song is registered any more (late play positions are dropped).
  void ClearPlaybackTarget(BOOL clear);
  bool IsPlaybackTargetRegistered() const { return m_playbackRegistered != 0; }
  CQVX20Doc* GetPlaybackDocument() const { return m_pPlaybackDoc; }
  // A song window closes: the registration goes only when that song is the one playing,
  // so another song's playback keeps following.
  void ReleasePlaybackTarget(CQVX20Doc* doc);

  // The program's one copy buffer for Copy, Cut and Paste, alive as long as the frame.
  CClipBuffer& GetClipBuffer() override { return m_clipBuffer; }

  // The lesson browser (command 33007): the open one gets the focus, else a new one opens
  // where it was last closed. Null when it could not be made.
  CQVXBrowserFrame* OnBrowser();
  // Opens or focuses the browser and makes it go to the address.
  void OpenInBrowser(const CString& address);
  // The open browser; null once it is closing.
  CQVXBrowserFrame* GetBrowserFrame() const;
  // The countdown timer tool window: made when none is open, else brought forward.
  void OnCountdownTimer();
  // The open timer; null once it is closing.
  CCountdownTimerDlg* GetCountdownTimer() const;
  // Shows Chord Library (32932): opens the one chord library window, or brings it forward.
  void OnChordLibrary();
  CChordLibraryDlg* GetChordLibrary() const { return m_chordLibrary; }
  // The metronome tool window: made when none is open, else brought forward.
  void OnMetronome();
  // The open metronome; null once it is closing.
  CMetronomeDlg* GetMetronome() const;

  // Shows Tab Edit, Main Editing and the flagged bars, or hides all eight.
  void ShowEditBars(BOOL shown);
  void ShowEditingBars(int editing) { ShowEditBars(editing); }
  CToolBarEx* GetBar(Bar bar) const { return m_bars[bar].get(); }
  bool IsBarShownFlag(Bar bar) const;

  // Editing tools.
  CToolState& GetToolState() { return m_tools; }
  int GetNoteDuration() const override { return m_tools.GetNoteDuration(); }
  void SelectDuration(UINT command);
  // A new symbol made from the current tool's prototype (the caller owns it), or null
  // when the tool has none; with AutoReturn the tool goes back to note entry.
  std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol() override;
  // Posts the stroke or finger command of a key as a menu command; other keys do nothing.
  void SelectToolByKey(int virtualKey, UINT repeat = 0, UINT flags = 0);
  void OnMarkKey(int virtualKey, UINT repeat = 0, UINT flags = 0) override { SelectToolByKey(virtualKey, repeat, flags); }
  UINT GetToolCommand() const { return m_tools.GetToolCommand(); }
  UINT GetMarkCommand() const override { return m_tools.GetToolCommand(); }
  ToolKind GetToolKind() const override { return m_tools.GetToolKind(); }
  void SendFrameCommand(UINT id) override { SendCommand(id); }
  CMDIFrameWnd* GetPopupTarget() override { return this; }

  // "Ti&p of the Day..." and a separator at the top of the Help menu, once.
  static bool InsertTipOfTheDay(QMenuBar* menuBar);
  void OnInitMenu(QMenuBar* menuBar) override;
  // The recent-file entries of the File menu, from the application's list.
  void UpdateRecentFileItems(QMenuBar* menuBar);
  // The time pane's text: "%#I:%M  " and "AM " or "PM ".
  static CString FormatClockTime(int hour, int minute);
  // The date pane's text: the locale's date.
  static std::string FormatClockDate();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;
  void DestroyFrame() override;
  void OnIdleUpdate() override;
  CStatusBar& GetStatusBar() { return m_statusBar; }

  // Tests: the Ctrl state the key translation uses (null reads the keyboard).
  static inline const bool* s_ctrlOverride = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateBars();
  void CreateStatusBar();
  void RegisterCommands();
  void PlaceReturnButtons();
  void ToggleBar(Bar bar);
  void OnEnableEditing();
  CQVX20Doc* GetActiveSong() const;

  BOOL m_playbackRegistered = 0;
  CClipBuffer m_clipBuffer;
  int m_datePane = 4, m_timePane = 5;
  CToolState m_tools;
  std::unique_ptr<CMidiOutput> m_ownOutput;
  CMidiOutput* m_pMidiOutput = nullptr;  // the frame's own, or the application's spare
  std::unique_ptr<CMidiInput> m_midiInput;
  CChildFrame* m_pPlaybackFrame = nullptr;
  QPointer<CQVXBrowserFrame> m_pBrowserFrame;  // the frame deletes itself when closed
  CQVX20Doc* m_pPlaybackDoc = nullptr;
  CStatusBar m_statusBar;
  std::array<std::unique_ptr<CToolBarEx>, kBarCount> m_bars;
  std::array<bool, kBarCount> m_barShown{};  // for the six flagged bars
  QPointer<QToolButton> m_returnToNote, m_stayOnSymbol;
  QPointer<CCountdownTimerDlg> m_pTimer;  // a child window that deletes itself when closed
  QPointer<CChordLibraryDlg> m_chordLibrary;  // the window deletes itself when closed
  QPointer<CMetronomeDlg> m_pMetronome;  // a child window that deletes itself when closed
  QTimer m_clockTimer;
};
