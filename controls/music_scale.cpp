/*
 * Splits a formula into interval tokens and lays them over a root to get the steps used for pitch
 * tests, spelling and playback. SetFormula fills the tokens and SetRoot builds the steps from
 * them, so there are no steps until a root is set.
 */
#include "controls/music_scale.h"

#include <algorithm>

#include "controls/midi_output.h"
#include "controls/tools_module.h"

namespace qvxtools {

CMusicScale::CMusicScale(const CString& formula, const CString& name) {
  SetFormula(formula, name);
  m_rootPitch = 0;
  m_flats = 0;
}

void CMusicScale::SetFormula(const CString& formula, const CString& name) {
  m_formula = formula;
  m_name = name;
  m_tokens.clear();
  CString piece;
  for (char c : formula) {
    if (c == ',' || c == ' ' || c == '\t') {
      // Skipping empty pieces makes a run of separators count as one: "1, 2" gives two tokens.
      if (!piece.IsEmpty()) m_tokens.push_back(piece);
      piece.Empty();
    } else {
      piece += c;
    }
  }
  if (!piece.IsEmpty()) m_tokens.push_back(piece);
  if (!m_root.IsEmpty()) SetRoot(m_root);
}

// ContainsPitch, GetNoteName and Play keep using the steps of the old tokens until SetRoot runs
// again, while GetStep already reads the new ones.
void CMusicScale::CopyFrom(const CMusicScale& other) {
  m_name = other.m_name;
  m_tokens = other.m_tokens;
  m_flats = other.m_flats;
}

void CMusicScale::SetRoot(const CString& rootName) {
  if (rootName.IsEmpty()) return;
  CString name = rootName;
  if (name.GetLength() == 2) {
    // The accidental is replaced before MakeUpper, which would turn the flat sign 'b' into 'B'.
    if (name[1] == 'b') name[1] = '-';
    else if (name[1] == '#') name[1] = '+';
  }
  name.MakeUpper();
  // F and flat roots spell foreign notes with flats; a name of three or more characters leaves the
  // flag as it was.
  if (name.GetLength() == 1) m_flats = name == "F" ? 1 : 0;
  else if (name.GetLength() == 2) m_flats = name[1] == '-' ? 1 : 0;
  m_rootPitch = CMusicTheory::ParseNoteName(name);
  BuildSteps(name, m_steps);
  m_root = name;
}

int CMusicScale::BuildSteps(const CString& root, std::vector<IntervalStep>& steps) const {
  steps.clear();
  for (const CString& token : m_tokens) steps.push_back(CMusicTheory::TransposeNoteName(root, token));
  return static_cast<int>(steps.size());
}

// Octaves are ignored: root pitch 9 plus a step of 4 is 13, or 1 modulo 12, and so is note 61.
BOOL CMusicScale::ContainsPitch(int midiNote) const {
  for (const IntervalStep& s : m_steps)
    if (CMusicTheory::FloorMod(m_rootPitch + s.semitones, 12) == CMusicTheory::FloorMod(midiNote, 12)) return 1;
  return 0;
}

CString CMusicScale::GetNoteName(int midiNote) const {
  // Every step is looked at: formulas need not ascend ("Dom 9" ends with the ninth).
  int d = CMusicTheory::FloorMod(midiNote - m_rootPitch, 12);
  for (const IntervalStep& s : m_steps)
    if (s.semitones == d && !s.name.IsEmpty()) return s.name;
  return CMusicTheory::GetNoteName(midiNote, m_flats ? CMusicTheory::kFlatColumn : CMusicTheory::kSharpColumn);
}

IntervalStep CMusicScale::GetStep(int index) const {
  if (index < 0 || index >= GetStepCount()) return {};
  return CMusicTheory::TransposeNoteName(m_root, m_tokens[static_cast<std::size_t>(index)]);
}

void CMusicScale::Play(int ticksPerNote, int baseNote) const {
  CMidiOutput& out = ModuleOutput();
  int first = CMusicTheory::ParseNoteName(m_root) + baseNote;
  out.Stop();
  DWORD program = ReadSettingsDword("Settings", "DefaultInstrument", 27);
  out.ClearEvents();
  out.Open(nullptr);
  // The program change is sent at once, so the instrument is selected before the queued notes
  // start.
  out.SetStatus(0xC0);
  out.SetData1(static_cast<short>(program));
  out.SetData2(0);
  out.Send();
  for (int i = 0; i < static_cast<int>(m_steps.size()); ++i) {
    int note = first + m_steps[static_cast<std::size_t>(i)].semitones;
    if (note < 0 || note > 127) continue;  // no data byte holds it
    DWORD t = static_cast<DWORD>(i * ticksPerNote);
    // The step index sits above the low five bits and bit 0 marks a note start: step 3 gives 97 at
    // its start and 96 at its end.
    DWORD info = (static_cast<DWORD>(i) & 0xFF) << 5;
    out.SetStatus(0x90);
    out.SetData1(static_cast<short>(note));
    out.SetData2(100);
    out.SetEventTime(t);
    out.SetEventInfo(info | 1);
    out.AddCurrentMessage();
    // A note-on with velocity 0 ends the note. It comes two ticks early, ahead of the next start:
    // at 120 ticks per note, step 1 sounds from 120 to 238.
    out.SetData2(0);
    out.SetEventTime(t + static_cast<DWORD>(std::max(ticksPerNote - 2, 0)));
    out.SetEventInfo(info);
    out.AddCurrentMessage();
  }
  out.PlayList(nullptr, 120.0f);
}

}  // namespace qvxtools
