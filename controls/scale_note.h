#pragma once
// CScaleNote: one marked fretboard position (fret, string, MIDI note, name, colours,
// selected, visible), also creatable by scripts as QVXTools1.ScaleNote. CQVXOleScale
// (QVXTools1.QVXScale) has no members. Both keep the module loaded while they live.
#include "platform/com/dispatch.h"
#include "platform/core/bytestring.h"
#include "platform/core/types.h"

namespace qvxtools {

class CScaleNote : public CDispatchObject {
public:
  // Dispatch ids of IScaleNote.
  enum : DISPID {
    kVisible = 1, kString = 2, kFret = 3, kMidi = 4, kSelected = 5,
    kForeColor = 6, kBackColor = 7, kName = 8, kSetValues = 9
  };
  // What ForeColor and BackColor give for an unselected note.
  static constexpr COLORREF kUnselectedFore = RGB(112, 112, 112);
  static constexpr COLORREF kUnselectedBack = RGB(192, 192, 192);

  // Every number, colour and flag 0, the name empty.
  CScaleNote() = default;
  CScaleNote(const int& string, const int& fret, const int& midi, const CString& name,
             const COLORREF& back, const COLORREF& text);

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // Everything but the visible flag.
  void CopyFrom(const CScaleNote& other);
  // Same string, fret and MIDI note.
  BOOL IsSameNote(const CScaleNote& other) const;

  int m_fret = 0;
  int m_string = 0;
  int m_midi = 0;
  CString m_name;
  COLORREF m_backColor = 0;
  COLORREF m_textColor = 0;
  BOOL m_selected = 0;
  BOOL m_visible = 0;
};

class CQVXOleScale : public CDispatchObject {
public:
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
};

}  // namespace qvxtools
