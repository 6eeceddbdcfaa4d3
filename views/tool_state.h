#pragma once
// The program-wide editing tool: tool kind, the command of the chosen tool, the prototype
// that each placed symbol is cloned from, the note length with its dotted and triplet
// modifiers, and AutoReturn. Free of windows; the main frame forwards its commands here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"
#include "platform/core/types.h"
#include "res/command_ids.h"

enum class ToolKind : std::uint8_t {
  NoteEntry = 0,
  Select = 1,
  BarSymbol = 2,    // a symbol placed on the music
  EventSymbol = 3,  // a mark on a note
  NoteEffect = 4,   // bend, slide, slur, grace note
  None = 5,
  Graphic = 6,      // text box, line, rectangle, ellipse, chord or fretboard diagram
  Mark = 7,         // stroke or fingering mark
};

// Virtual-key codes of the stroke and fingering keys.
namespace vk {
constexpr int Up = 0x26, Down = 0x28, Numpad0 = 0x60;
}

// What a symbol tool gives the symbols it places: the class to make and its settings.
struct CToolPrototype {
  CToolPrototype();
  CToolPrototype(const CToolPrototype& other);
  ~CToolPrototype();
  CToolPrototype& operator=(const CToolPrototype&) = default;
  // Prototypes alive now (for leak checks).
  static int LiveCount();

  CString className;
  int charCode = -1;    // -1: not set
  CSize size;           // (0, 0): not set
  CString direction;    // "left", "right", "up", "down" or empty
  int bendKind = -1;    // 0 up, 1 up/down, 2 return, 3 down; -1: not set
  bool emptyText = false;
};

class CToolState {
public:
  static constexpr int kDurations[6] = {480, 240, 120, 60, 30, 15};

  CToolState();

  // Hooks the frame installs: show (true) or hide the active score view's insert caret.
  std::function<void(bool)> m_showCaret;

  // Note length for note entry: the duration, times 2/3 with triplet, then times 3/2 with
  // dotted; each step an integer division truncating toward zero.
  int GetNoteDuration() const;
  static int NoteLength(int duration, bool triplet, bool dotted);

  // 32798-32803 choose a length (note entry, modifiers cleared); 32804 and 32805 (from
  // the score view's keys) toggle their flag without condition.
  void SelectDuration(UINT command);
  // The Tab Edit bar's triplet and dotted buttons: they toggle only where the length
  // allows it and clear the other flag.
  void OnTripletButton();
  void OnDottedButton();
  // Any tool command (symbols, Select, strokes and fingers); false for other ids.
  bool SelectTool(UINT command);
  // The rest buttons: the rest's length (with the modifiers) while the duration is set to
  // the rest's value for the moment; insert receives it.
  void InsertRest(UINT command, const std::function<void(int length)>& insert);

  // The command the stroke and finger keys stand for (Ctrl gives the taps), or 0.
  static UINT TranslateMarkKey(int virtualKey, bool ctrl);
  // The class a clone of a prototype is made of, by kind tests in the program's order;
  // unknown kinds give a music-font glyph.
  static const char* CloneClassFor(const std::function<bool(std::string_view)>& isKindOf);
  // A copy of the prototype for the caller, or null with none; applies AutoReturn.
  std::unique_ptr<CToolPrototype> ClonePrototypeSymbol();

  // Whether the button of a command shows pressed; false for commands that are no tool.
  bool IsButtonChecked(UINT command) const;
  static bool IsToolCommand(UINT command);

  ToolKind GetToolKind() const { return m_kind; }
  UINT GetToolCommand() const { return m_toolCommand; }
  UINT GetDurationCommand() const { return m_durationCommand; }
  int GetDuration() const { return m_duration; }
  bool IsDotted() const { return m_dotted; }
  bool IsTriplet() const { return m_triplet; }
  bool GetAutoReturn() const { return m_autoReturn; }
  void SetAutoReturn(bool on) { m_autoReturn = on; }
  const CToolPrototype* GetPrototype() const { return m_prototype.get(); }

private:
  int m_duration = 120;
  ToolKind m_kind = ToolKind::NoteEntry;
  UINT m_toolCommand = 0;
  UINT m_durationCommand = cmd::QuarterNote;
  std::unique_ptr<CToolPrototype> m_prototype;
  bool m_dotted = false;
  bool m_triplet = false;
  bool m_autoReturn = false;
};
