#pragma once
// What the views of a song reach of the program, through the two interfaces the frames
// implement: the editor (the main frame: tool, note length, notes played, MIDI output, copy
// buffer, commands and popup menus) and the song window (the child frame: status bar,
// activation, score view). The frame that makes a view hands it both; a view without them
// (a test's own) behaves as with no program around it.
#include <memory>

#include "platform/core/bytestring.h"
#include "platform/core/types.h"
#include "views/tool_state.h"

class CClipBuffer;
class CMDIFrameWnd;
class CMidiOutput;
class CNote2;
class CQVX20View;
class CQVXSymbol;

class IEditorContext {
public:
  virtual ~IEditorContext() = default;
  virtual ToolKind GetToolKind() const = 0;
  // The command of the chosen mark tool.
  virtual UINT GetMarkCommand() const = 0;
  virtual int GetNoteDuration() const = 0;
  // A new symbol of the current tool (the caller owns it), or null.
  virtual std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol() = 0;
  // Sounds one note at once (program < 0: no program change).
  virtual void PlayNote(BYTE note, BYTE velocity, BYTE channel, int program) = 0;
  // Sounds a note of the song with its bend and slide.
  virtual void PreviewNote(const CNote2* note) = 0;
  virtual CMidiOutput* GetMidiOutput() const = 0;
  virtual CClipBuffer& GetClipBuffer() = 0;
  // A command sent to the main frame.
  virtual void SendFrameCommand(UINT id) = 0;
  // The stroke or finger key of a mark tool.
  virtual void OnMarkKey(int virtualKey, UINT repeat = 0, UINT flags = 0) = 0;
  // The frame whose menus pop up over the views and that new song windows belong to.
  virtual CMDIFrameWnd* GetPopupTarget() = 0;
};

class ISongWindow {
public:
  virtual ~ISongWindow() = default;
  virtual void SetStatusText(const CString& text, int pane) = 0;
  virtual void ActivateSongWindow() = 0;
  virtual CQVX20View* GetScoreView() const = 0;
};

// A view of a song window: given the program's interfaces by the frame that makes it.
class CSongPane {
public:
  virtual ~CSongPane() = default;
  void SetSongContext(IEditorContext* editor, ISongWindow* window) {
    m_editor = editor;
    m_songWindow = window;
  }
  IEditorContext* GetEditor() const { return m_editor; }
  ISongWindow* GetSongWindow() const { return m_songWindow; }

private:
  IEditorContext* m_editor = nullptr;
  ISongWindow* m_songWindow = nullptr;
};
