/*
 * Keeps the state of the editing tool and turns command ids into a tool kind, a note length or a
 * symbol prototype. SelectDuration leads to note entry, while SelectTool looks the command up in a
 * table and builds a fresh prototype for symbol tools. ClonePrototypeSymbol then hands out a copy
 * for each placed symbol and, with AutoReturn on, goes back to note entry. Many ids are used as
 * offsets into arrays, so the command ranges must stay contiguous and in the order of those
 * arrays.
 */
#include "views/tool_state.h"

#include <atomic>

#include "res/command_ids.h"

namespace {
// Raised by both constructors and lowered by the destructor of CToolPrototype.
std::atomic<int> g_livePrototypes{0};

// The reverse of the lookup in SelectDuration: 240 is at index 1 and gives WholeNote + 1. A length
// that is not in the table gives 0.
UINT DurationCommandFor(int duration) {
  for (int i = 0; i < 6; ++i)
    if (CToolState::kDurations[i] == duration) return cmd::WholeNote + static_cast<UINT>(i);
  return 0;
}

// One row of the symbol-tool table.
struct ToolRow {
  UINT first, last;
  ToolKind kind;
  const char* className;
};
// Both ends of a range belong to it, and a single command stands as first and last. FindTool takes
// the first row that fits, so ranges must not overlap.
constexpr ToolRow kTools[] = {
    {cmd::DynamicsFirst, cmd::DynamicsLast, ToolKind::BarSymbol, "CQVXMusicSymbol"},
    {cmd::Crescendo, cmd::Decrescendo, ToolKind::BarSymbol, "CQVXCrescendo"},
    {cmd::PhraseUp, cmd::PhraseDown, ToolKind::BarSymbol, "CQVXSlur"},
    {cmd::BracketFirst, cmd::BracketSecond, ToolKind::BarSymbol, "CBracketGraphic"},
    {cmd::Vibrato, cmd::Trill, ToolKind::EventSymbol, "CQVXSymbol"},
    {cmd::AccentFirst, cmd::AccentLast, ToolKind::EventSymbol, "CQVXMusicSymbol"},
    {cmd::AddChordName, cmd::AddChordName, ToolKind::EventSymbol, "CQVXChordText"},
    {cmd::BendFirst, cmd::BendLast, ToolKind::NoteEffect, "CQVXBendSymbol"},
    {cmd::SlideUp, cmd::SlideDown, ToolKind::NoteEffect, "CQVXSlideSymbol"},
    {cmd::SlurUp, cmd::SlurDown, ToolKind::NoteEffect, "CQVXSlur"},
    {cmd::GraceNote, cmd::GraceNote, ToolKind::NoteEffect, "CQVXGrace"},
    {cmd::Text, cmd::Text, ToolKind::Graphic, "CQVXText"},
    {cmd::Line, cmd::Line, ToolKind::Graphic, "CQVXLine"},
    {cmd::Rectangle, cmd::Rectangle, ToolKind::Graphic, "CQVXRectangle"},
    {cmd::Ellipse, cmd::Ellipse, ToolKind::Graphic, "CQVXEllipse"},
    {cmd::BlankChordDiagram, cmd::BlankChordDiagram, ToolKind::Graphic, "CQVXChord"},
    {cmd::FretboardDiagram, cmd::FretboardDiagram, ToolKind::Graphic, "CQVXFbdSymbol"},
};

const ToolRow* FindTool(UINT command) {
  for (const ToolRow& r : kTools)
    if (command >= r.first && command <= r.last) return &r;
  return nullptr;
}

// Sets only the fields the command needs; the rest keep the defaults that mean "not set". Tools
// such as the line or the rectangle match no branch and are described by their class name alone.
void ApplySettings(CToolPrototype& p, UINT command) {
  // The offset from the first command indexes these arrays directly, so the dynamics and accent
  // ranges may hold at most eight ids each. Codes and widths of the dynamics belong together by
  // position.
  static constexpr int kDynamicCodes[8] = {190, 191, 192, 193, 195, 196, 197, 198};
  static constexpr int kDynamicWidths[8] = {90, 60, 40, 60, 60, 40, 60, 90};
  static constexpr int kAccentCodes[8] = {216, 211, 221, 222, 150, 151, 152, 153};
  if (command >= cmd::DynamicsFirst && command <= cmd::DynamicsLast) {
    UINT i = command - cmd::DynamicsFirst;
    p.charCode = kDynamicCodes[i];
    p.size = CSize(kDynamicWidths[i], 20);
  } else if (command == cmd::Crescendo || command == cmd::Decrescendo) {
    p.direction = command == cmd::Crescendo ? "left" : "right";
  } else if (command == cmd::PhraseUp || command == cmd::SlideUp || command == cmd::SlurUp) {
    p.direction = "up";
  } else if (command == cmd::PhraseDown || command == cmd::SlideDown || command == cmd::SlurDown) {
    p.direction = "down";
  } else if (command == cmd::BracketFirst || command == cmd::BracketSecond) {
    p.charCode = command == cmd::BracketFirst ? 1 : 3;
  } else if (command == cmd::Vibrato || command == cmd::Trill) {
    p.charCode = command == cmd::Vibrato ? 204 : 205;
  } else if (command >= cmd::AccentFirst && command <= cmd::AccentLast) {
    p.charCode = kAccentCodes[command - cmd::AccentFirst];
  } else if (command >= cmd::BendFirst && command <= cmd::BendLast) {
    p.bendKind = static_cast<int>(command - cmd::BendFirst);
  } else if (command == cmd::GraceNote) {
    p.charCode = 254;
  } else if (command == cmd::Text) {
    p.emptyText = true;
  }
}

// Tools whose choice hides the insert caret.
bool HidesCaret(UINT command) {
  return (command >= cmd::DynamicsFirst && command <= cmd::DynamicsLast) || command == cmd::Vibrato ||
         command == cmd::Trill || (command >= cmd::AccentFirst && command <= cmd::AccentLast);
}
}  // namespace

CToolPrototype::CToolPrototype() { ++g_livePrototypes; }
// Written out by hand because a copy must be counted too. A new field has to be added to this list
// as well, or clones would silently get its default.
CToolPrototype::CToolPrototype(const CToolPrototype& o)
    : className(o.className), charCode(o.charCode), size(o.size), direction(o.direction), bendKind(o.bendKind),
      emptyText(o.emptyText) {
  ++g_livePrototypes;
}
CToolPrototype::~CToolPrototype() { --g_livePrototypes; }
int CToolPrototype::LiveCount() { return g_livePrototypes.load(); }

CToolState::CToolState() = default;

// The triplet step comes first, and each step truncates: 120 gives 80 as a triplet and 180 dotted,
// with both 80 and then 120 again. 15 dotted gives 45 / 2 = 22.
int CToolState::NoteLength(int duration, bool triplet, bool dotted) {
  int d = duration;
  if (triplet) d = d * 2 / 3;
  if (dotted) d = d * 3 / 2;
  return d;
}

int CToolState::GetNoteDuration() const { return NoteLength(m_duration, m_triplet, m_dotted); }

// The command's offset picks the length, so WholeNote + 2 gives 120. The prototype is left in
// place; only the tool command and kind change. Other ids do nothing.
void CToolState::SelectDuration(UINT command) {
  if (command >= cmd::WholeNote && command <= cmd::ThirtySecondNote) {
    m_duration = kDurations[command - cmd::WholeNote];
    m_dotted = m_triplet = false;
    m_durationCommand = command;
    m_toolCommand = 0;
    m_kind = ToolKind::NoteEntry;
    if (m_showCaret) m_showCaret(true);
  } else if (command == cmd::Triplet) {
    m_triplet = !m_triplet;
  } else if (command == cmd::Dotted) {
    m_dotted = !m_dotted;
  }
}

// Clears the dot even when the triplet is being switched off, so the buttons never leave both
// flags set. The toggles in SelectDuration can.
void CToolState::OnTripletButton() {
  if (m_duration != 120 && m_duration != 60 && m_duration != 30) return;
  m_triplet = !m_triplet;
  m_dotted = false;
}

// Also allows 240, which the triplet button refuses.
void CToolState::OnDottedButton() {
  if (m_duration != 240 && m_duration != 120 && m_duration != 60 && m_duration != 30) return;
  m_dotted = !m_dotted;
  m_triplet = false;
}

bool CToolState::IsToolCommand(UINT command) {
  return command == cmd::Select || (command >= cmd::MarkFirst && command <= cmd::MarkLast) || FindTool(command);
}

// An unknown command returns false and changes nothing. Select and the marks keep the last
// prototype, so a non-null prototype does not prove that a symbol tool is active.
bool CToolState::SelectTool(UINT command) {
  if (command == cmd::Select) {
    m_kind = ToolKind::Select;
    // Select is stored as 1, not as its command id; IsButtonChecked therefore tests the kind for
    // it.
    m_toolCommand = 1;
    if (m_showCaret) m_showCaret(false);
    return true;
  }
  if (command >= cmd::MarkFirst && command <= cmd::MarkLast) {
    m_kind = ToolKind::Mark;
    m_toolCommand = command;
    return true;
  }
  const ToolRow* row = FindTool(command);
  if (!row) return false;
  // The old prototype goes before the new one is made, so the live count does not rise for a
  // moment to include both.
  m_prototype.reset();
  auto p = std::make_unique<CToolPrototype>();
  p->className = row->className;
  ApplySettings(*p, command);
  m_prototype = std::move(p);
  m_kind = row->kind;
  m_toolCommand = command;
  if (HidesCaret(command) && m_showCaret) m_showCaret(false);
  return true;
}

// The duration is swapped so that GetNoteDuration applies the current modifiers: the rest at index
// 3 is 60, or 90 when dotted. During the callback GetDuration also reports the rest's value. The
// chosen duration command stays as it was.
void CToolState::InsertRest(UINT command, const std::function<void(int)>& insert) {
  if (command < cmd::RestFirst || command > cmd::RestLast) return;
  int saved = m_duration;
  m_duration = kDurations[command - cmd::RestFirst];
  if (insert) insert(GetNoteDuration());
  m_duration = saved;
  if (m_showCaret) m_showCaret(true);
}

// Digits from the main row and the number pad give the same finger: '3' becomes 2, hence FretIndex
// + 2, or TapIndex + 2 with Ctrl. Ctrl matters only for the digits and T; the other keys ignore
// it.
UINT CToolState::TranslateMarkKey(int key, bool ctrl) {
  if (key == vk::Up) return cmd::StrokeUp;
  if (key == vk::Down) return cmd::StrokeDown;
  int finger = -1;
  if (key >= '1' && key <= '4') finger = key - '1';
  else if (key >= vk::Numpad0 + 1 && key <= vk::Numpad0 + 4) finger = key - vk::Numpad0 - 1;
  if (finger >= 0) return (ctrl ? cmd::TapIndex : cmd::FretIndex) + static_cast<UINT>(finger);
  switch (key) {
    case 'T': return ctrl ? cmd::TapThumb : cmd::FretThumb;
    case 'P': return cmd::PickThumb;
    case 'I': return cmd::PickIndex;
    case 'M': return cmd::PickMiddle;
    case 'A': return cmd::PickRing;
    case 'Z': return cmd::PickPinky;
    case 'R': return cmd::Rasgueado;
    default: return 0;
  }
}

const char* CToolState::CloneClassFor(const std::function<bool(std::string_view)>& isKindOf) {
  // The bracket is tested too, so the bracket tools place brackets.
  static const char* const kOrder[] = {"CQVXSlur",     "CQVXSlideSymbol", "CQVXGrace",     "CQVXBendSymbol",
                                       "CQVXCrescendo", "CQVXText",       "CQVXLine",      "CQVXRectangle",
                                       "CQVXEllipse",  "CQVXChord",       "CQVXChordText", "CQVXFbdSymbol",
                                       "CBracketGraphic"};
  // The first name accepted wins, so the order matters when the test also accepts base classes.
  // The CQVXSymbol of the vibrato and trill tools is not listed, so their clones become
  // CQVXMusicSymbol.
  for (const char* name : kOrder)
    if (isKindOf(name)) return name;
  return "CQVXMusicSymbol";
}

// The caller owns the copy and the prototype stays for further ones. AutoReturn finds the duration
// button again from the current length and leaves the dotted and triplet flags alone. Without a
// prototype nothing changes.
std::unique_ptr<CToolPrototype> CToolState::ClonePrototypeSymbol() {
  if (!m_prototype) return nullptr;
  auto clone = std::make_unique<CToolPrototype>(*m_prototype);
  clone->className = CloneClassFor([this](std::string_view n) { return m_prototype->className == n; });
  if (m_autoReturn) {
    m_durationCommand = DurationCommandFor(m_duration);
    m_toolCommand = 0;
    m_kind = ToolKind::NoteEntry;
  }
  return clone;
}

// The last length command is remembered while another tool is active, so a length button needs the
// note entry kind as well to show pressed.
bool CToolState::IsButtonChecked(UINT command) const {
  if (command >= cmd::WholeNote && command <= cmd::ThirtySecondNote)
    return command == m_durationCommand && m_kind == ToolKind::NoteEntry;
  if (command == cmd::Triplet) return m_triplet;
  if (command == cmd::Dotted) return m_dotted;
  if (command == cmd::Select) return m_kind == ToolKind::Select;
  return IsToolCommand(command) && command == m_toolCommand;
}
