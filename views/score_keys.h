#pragma once
// The score view's keys: note values, frets with their sounding preview, the insert
// caret's moves and the nudge of selected symbols, dispatched by the main frame's tool.
// The view hands each key press and release here; what the dispatcher needs of the view
// and of the main frame comes through IScoreKeyHost, so it runs headless in tests.
#include <Qt>

#include "platform/core/types.h"
#include "res/command_ids.h"

class CQVX20Doc;

// What a left-button drag in the score view is doing.
enum class ScoreDrag { None = 0, NoteEntry = 1, BarLine = 3, LoopStart = 4, LoopEnd = 5 };

class IScoreKeyHost {
public:
  virtual ~IScoreKeyHost() = default;
  virtual CQVX20Doc* GetSong() = 0;
  // The main frame's tool kind (0 note entry, 1 select, ... 7 marks).
  virtual int GetToolKind() const = 0;
  virtual int GetDragMode() const = 0;  // a ScoreDrag
  virtual int GetFirstVisibleBar() const = 0;
  virtual void SetFirstVisibleBar(int bar) = 0;
  virtual int GetCaretString() const = 0;
  virtual int GetCaretTrack() const = 0;
  virtual void SetCaretPosition(int string, int track) = 0;
  // Puts the caret at string, tick, track, scrolling it into view.
  virtual void SetCaret(int string, int tick, int track) = 0;
  virtual void InvalidateAll() = 0;
  // dx in ticks, dy in strings.
  virtual void NudgeSelection(int dx, int dy) = 0;
  // The main frame: a command (note values, triplet, dotted), the mark-key table, the note
  // length, a note on channel 1 with no program change.
  virtual void SendFrameCommand(UINT id) = 0;
  virtual void MarkKey(int key) = 0;
  virtual int GetNoteDuration() const = 0;
  virtual void PlayNote(int note, int velocity) = 0;
};

class CScoreKeys {
public:
  static constexpr int kLoopDragStart = static_cast<int>(ScoreDrag::LoopStart),
                       kLoopDragEnd = static_cast<int>(ScoreDrag::LoopEnd);
  static constexpr int kLastString = 5;

  explicit CScoreKeys(IScoreKeyHost& host) : m_host(host) {}

  struct Key {
    int key = 0;  // Qt::Key
    bool shift = false, control = false, keypad = false, autoRepeat = false;
  };
  // True when the key was taken; false leaves it to the framework.
  bool KeyDown(const Key& k);
  void KeyUp(const Key& k);
  // The sounding preview, 0 for none.
  int GetPreviewNote() const { return m_preview; }
  // The nudge of a key: Left (-2, 0), Right (2, 0), Up (0, -1), Down (0, 1), else none.
  static void NudgeOf(int key, int* dx, int* dy);

private:
  bool NoteValueKey(int key);
  bool FretKey(const Key& k);
  bool CaretKey(const Key& k);
  // Selects the caret string's note of the event at index (if any), adds the event to the
  // selection and sounds the note.
  void PickNote(int index);
  void EndPreview();

  IScoreKeyHost& m_host;
  int m_preview = 0;
};
