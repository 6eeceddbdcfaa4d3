#pragma once
// The key in force from a bar of the song onwards: draws its sharps or flats at the head
// of a notation staff and spells the notes of the bars it governs.
#include <cstdint>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;
class CDC;

// The accidental drawn before a note head.
enum class SpellingKind : std::uint8_t { None = 0, Natural = 1, Sharp = 2, Flat = 3 };

class CKeySignature : public CObject {
  QVX_DECLARE_CLASS(CKeySignature, CObject)
public:
  static constexpr int kKeyCount = 15;
  enum Mode { kMajor = 0, kMinor = 1 };
  static constexpr int kSignWidth = 120;  // one sharp or flat
  static constexpr int kStepHeight = 60;  // one staff step
  static constexpr unsigned char kSharpGlyph = 251;
  static constexpr unsigned char kFlatGlyph = 252;
  static constexpr int kFontHeight = 460;
  static constexpr std::size_t kRecordSize = 5;

  struct Spelling {
    std::uint8_t staffStep = 0;
    SpellingKind kind = SpellingKind::None;
  };
  // One sign of the drawn signature.
  struct Sign {
    int x = 0;
    int y = 0;
    unsigned char glyph = 0;
  };

  CKeySignature();
  ~CKeySignature() override = default;

  // Key index 0-14 and mode 0 (major) or 1 (minor); other values change nothing.
  void SetKey(int key, int mode);
  // The first key (in table order) with this many sharps (negative: flats); a count
  // that no key has changes nothing.
  void SetKeyBySharps(int sharps, int mode);
  void GetKey(int* key, int* mode) const;
  int GetKeyIndex() const { return m_key; }
  int GetMode() const { return m_mode; }
  BYTE GetFlatsFlag() const { return m_flats; }
  // The sharps of the drawn signature (negative: flats). A minor key draws the signature
  // of its relative major.
  int GetSharps() const;
  int GetWidth() const;
  int GetStartBar() const { return m_startBar; }
  void SetStartBar(int bar) { m_startBar = bar; }
  // Tonic and the seven steps of the mode, as pitch classes from the tonic's.
  const std::int8_t* GetScale() const { return m_scale; }
  void CopyFrom(const CKeySignature& other);

  // "A", "B-", "AMinor".
  CString GetName() const;
  // The flat spelling in a flat key, the sharp spelling otherwise.
  CString GetNoteName(int pitch) const;

  // The staff step of a MIDI note in this key and the accidental to draw before it.
  Spelling Spell(int midiNote) const;
  void Spell(const int* midiNote, BYTE* staffStep, BYTE* kind) const;

  // The signs of the signature drawn with (x, y) on the top line of the staff, y upwards.
  std::vector<Sign> GetSigns(int x, int y) const;
  // Draws the signs in the music font and returns the width drawn; the DC's font and
  // text alignment are as before afterwards.
  int Draw(CDC* pDC, int x, int y) const;

  // The 5-byte record: the key byte (index in bits 0-3, bits 4-7 kept as read), start bar
  // (i32). The mode is not stored: a key read back is major.
  void Write(CArchive& ar) const;
  void Read(CArchive& ar);

private:
  int SignatureKey() const;
  void Rebuild();

  std::uint8_t m_key = 0;    // 0-14
  std::uint8_t m_keyHighBits = 0;  // bits 4-7 of the key byte, 0 unless a file had others
  std::uint8_t m_mode = kMajor;
  std::uint8_t m_flats = 0;  // 1 when the drawn signature has flats
  std::int32_t m_startBar = 0;
  std::int8_t m_scale[7] = {};
};
