/*
 * Ties the plain fields of a marked fretboard position to a dispatch interface, so that scripts
 * and C++ code work on the same public members. Each ClassInterface builds its table on the first
 * call and hands out that one table from then on. The accessors get the note as an argument, so
 * the table itself holds no state of a note.
 */
#include "controls/scale_note.h"

namespace qvxtools {

namespace {
// 16-bit properties give the low 16 bits and store the value sign-extended.
CVariant Low16(int v) { return CVariant::I2(static_cast<std::int16_t>(v & 0xFFFF)); }
}  // namespace

// String comes before fret here. Both are ints, so swapped arguments still compile. The selected
// and visible flags keep their default of 0.
CScaleNote::CScaleNote(const int& string, const int& fret, const int& midi, const CString& name,
                       const COLORREF& back, const COLORREF& text)
    : m_fret(fret), m_string(string), m_midi(midi), m_name(name), m_backColor(back), m_textColor(text) {}

void CScaleNote::CopyFrom(const CScaleNote& other) {
  m_name = other.m_name;
  m_fret = other.m_fret;
  m_string = other.m_string;
  m_midi = other.m_midi;
  m_backColor = other.m_backColor;
  m_textColor = other.m_textColor;
  m_selected = other.m_selected;
}

// Name, colours and flags do not count: two notes at string 6, fret 3, MIDI 43 are the same even
// if one is called "F+" and the other "G-".
BOOL CScaleNote::IsSameNote(const CScaleNote& other) const {
  return m_string == other.m_string && m_fret == other.m_fret && m_midi == other.m_midi;
}

// The numbers are ints inside but 16-bit for scripts, so an m_midi of 40000 set from C++ reads as
// -25536. ForeColor and BackColor store what is written at once, yet give the fixed greys until
// Selected is true, so a value read back can differ from the one just set.
const CDispatchInterface& CScaleNote::ClassInterface() {
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("IScaleNote");
    CDispatchBuilder<CScaleNote>(i)
        .Property(kVisible, "Visible", VarType::Bool, [](CScaleNote& n) { return CVariant::Bool(n.m_visible); },
                  [](CScaleNote& n, const CVariant& v) { n.m_visible = v.AsBool(); return S_OK; })
        .Property(kString, "String", VarType::I2, [](CScaleNote& n) { return Low16(n.m_string); },
                  [](CScaleNote& n, const CVariant& v) { n.m_string = v.AsI2(); return S_OK; })
        .Property(kFret, "Fret", VarType::I2, [](CScaleNote& n) { return Low16(n.m_fret); },
                  [](CScaleNote& n, const CVariant& v) { n.m_fret = v.AsI2(); return S_OK; })
        .Property(kMidi, "Midi", VarType::I2, [](CScaleNote& n) { return Low16(n.m_midi); },
                  [](CScaleNote& n, const CVariant& v) { n.m_midi = v.AsI2(); return S_OK; })
        .Property(kSelected, "Selected", VarType::Bool, [](CScaleNote& n) { return CVariant::Bool(n.m_selected); },
                  [](CScaleNote& n, const CVariant& v) { n.m_selected = v.AsBool(); return S_OK; })
        .Property(kForeColor, "ForeColor", VarType::Color,
                  [](CScaleNote& n) { return CVariant::Color(n.m_selected ? n.m_textColor : kUnselectedFore); },
                  [](CScaleNote& n, const CVariant& v) { n.m_textColor = v.AsColor(); return S_OK; })
        .Property(kBackColor, "BackColor", VarType::Color,
                  [](CScaleNote& n) { return CVariant::Color(n.m_selected ? n.m_backColor : kUnselectedBack); },
                  [](CScaleNote& n, const CVariant& v) { n.m_backColor = v.AsColor(); return S_OK; })
        .Property(kName, "Name", VarType::BStr, [](CScaleNote& n) { return CVariant::Str(n.m_name); },
                  [](CScaleNote& n, const CVariant& v) { n.m_name = v.AsStr(); return S_OK; })
        .Method(kSetValues, "SetValues", VarType::Empty,
                {{"nString", VarType::I2}, {"nFret", VarType::I2}, {"nMidi", VarType::I2}},
                [](CScaleNote& n, const std::vector<CVariant>& a, CVariant&) {
                  // The indexes follow the declared parameter order, string, fret, MIDI. A change
                  // to one list needs the same change to the other.
                  n.m_string = a[0].AsI2();
                  n.m_fret = a[1].AsI2();
                  n.m_midi = a[2].AsI2();
                  return S_OK;
                });
    return i;
  }();
  return iface;
}

const CDispatchInterface& CQVXOleScale::ClassInterface() {
  static const CDispatchInterface iface("IQVXOleScale");
  return iface;
}

}  // namespace qvxtools
