#pragma once
// A named scale or chord written as a formula of steps ("1, 2, -3, 4, 5, -6, -7"). Over a
// root it knows its steps (name, token, semitones above the root), tests and spells notes,
// and plays itself upward through the module's output.
#include <vector>

#include "controls/music_theory.h"
#include "platform/core/bytestring.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

namespace qvxtools {

class CMusicScale : public CObject {
  QVX_DECLARE_CLASS(CMusicScale, CObject)
public:
  CMusicScale() = default;
  CMusicScale(const CString& formula, const CString& name);
  ~CMusicScale() override = default;

  // Stores both and splits the formula at runs of commas and blanks; with a root set the
  // steps follow the new tokens.
  void SetFormula(const CString& formula, const CString& name);
  // Name, tokens and flat-spelling flag; formula, root and steps stay.
  void CopyFrom(const CMusicScale& other);
  // "bb" -> "B-", "c#" -> "C+"; an empty name changes nothing.
  void SetRoot(const CString& name);
  CString GetRoot() const { return m_root; }
  // Fills steps with one record per token over root; returns the count.
  int BuildSteps(const CString& root, std::vector<IntervalStep>& steps) const;
  BOOL ContainsPitch(int midiNote) const;
  // The step's name when the note is a step, else the sharp or flat spelling.
  CString GetNoteName(int midiNote) const;
  int GetStepCount() const { return static_cast<int>(m_tokens.size()); }
  // The step of a token over the current root, computed afresh; empty for another index.
  IntervalStep GetStep(int index) const;
  // Plays the steps upward from root + baseNote, one every ticksPerNote at tempo 120.
  void Play(int ticksPerNote, int baseNote) const;

  const CString& GetName() const { return m_name; }
  const CString& GetFormula() const { return m_formula; }
  const std::vector<CString>& GetTokens() const { return m_tokens; }
  int GetRootPitchClass() const { return m_rootPitch; }
  int GetFlatFlag() const { return m_flats; }

private:
  CString m_formula;
  CString m_root;
  int m_rootPitch = 0;
  int m_flats = 0;
  std::vector<IntervalStep> m_steps;
  std::vector<CString> m_tokens;
  CString m_name;
};

}  // namespace qvxtools
