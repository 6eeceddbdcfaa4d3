#include "model/theory/key_signature.h"

#include <cstdlib>

#include "model/theory/music_theory.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CKeySignature)

namespace {

struct KeyRow {
  const char* name;
  int sharps;      // negative: flats
  int tonic;       // pitch class
  int tonicLetter; // 0 C ... 6 B
  int stepOffset;  // staff steps to add when the tonic's letter lies in the octave above
};

// C flat sounds as B (pitch class 11) but sits on C one octave step above.
constexpr KeyRow gKeyNames[CKeySignature::kKeyCount] = {
    {"C", 0, 0, 0, 0},   {"D-", -5, 1, 1, 0}, {"D", 2, 2, 1, 0},   {"E-", -3, 3, 2, 0},
    {"E", 4, 4, 2, 0},   {"F", -1, 5, 3, 0},  {"F+", 6, 6, 3, 0},  {"G", 1, 7, 4, 0},
    {"A-", -4, 8, 5, 0}, {"A", 3, 9, 5, 0},   {"B-", -2, 10, 6, 0}, {"B", 5, 11, 6, 0},
    {"G-", -6, 6, 4, 0}, {"C+", 7, 1, 0, 0},  {"C-", -7, 11, 0, 7},
};

constexpr int gModeSteps[2][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // minor
};

// Scale degree (in major) of a semitone distance above the tonic.
constexpr int gDegree[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
constexpr int gLetterPitchClass[7] = {0, 2, 4, 5, 7, 9, 11};
// F C G D A E B; the flats go through it backwards.
constexpr int gSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};

int KeyBySharps(int sharps) {
  for (int k = 0; k < CKeySignature::kKeyCount; ++k)
    if (gKeyNames[k].sharps == sharps) return k;
  return -1;
}

bool IsBlackKey(int pitchClass) {
  return CMusicTheory::PitchToStaffStep(static_cast<std::int8_t>(pitchClass), 0).accidental != 0;
}

SpellingKind KindOfAccidental(char accidental) {
  switch (accidental) {
    case '+': return SpellingKind::Sharp;
    case '-': return SpellingKind::Flat;
    default: return SpellingKind::Natural;
  }
}

}  // namespace

CKeySignature::CKeySignature() { Rebuild(); }

void CKeySignature::SetKey(int key, int mode) {
  if (key < 0 || key >= kKeyCount || (mode != kMajor && mode != kMinor)) return;
  m_key = static_cast<std::uint8_t>(key);
  m_mode = static_cast<std::uint8_t>(mode);
  Rebuild();
}

void CKeySignature::SetKeyBySharps(int sharps, int mode) {
  const int k = KeyBySharps(sharps);
  if (k >= 0) SetKey(k, mode);
}

void CKeySignature::GetKey(int* key, int* mode) const {
  if (key) *key = m_key;
  if (mode) *mode = m_mode;
}

// A minor key is written with the signature of its relative major, three sharps fewer;
// the minors of D flat and C flat wrap round to C sharp and B.
int CKeySignature::SignatureKey() const {
  if (m_mode != kMinor) return m_key;
  int sharps = gKeyNames[m_key].sharps - 3;
  if (sharps < -7) sharps += 12;
  return KeyBySharps(sharps);
}

int CKeySignature::GetSharps() const { return gKeyNames[SignatureKey()].sharps; }

int CKeySignature::GetWidth() const { return std::abs(GetSharps()) * kSignWidth; }

void CKeySignature::Rebuild() {
  const int t = gKeyNames[m_key].tonic;
  for (int i = 0; i < 7; ++i) m_scale[i] = static_cast<std::int8_t>(t + gModeSteps[m_mode][i]);
  m_flats = GetSharps() < 0 ? 1 : 0;
}

void CKeySignature::CopyFrom(const CKeySignature& other) {
  m_key = other.m_key;
  m_keyHighBits = other.m_keyHighBits;
  m_mode = other.m_mode;
  m_startBar = other.m_startBar;
  for (int i = 0; i < 7; ++i) m_scale[i] = other.m_scale[i];
  m_flats = other.m_flats;
}

CString CKeySignature::GetName() const {
  CString name = gKeyNames[m_key].name;
  if (m_mode == kMinor) name += "Minor";
  return name;
}

CString CKeySignature::GetNoteName(int pitch) const {
  return CMusicTheory::GetNoteName(pitch, m_flats ? CMusicTheory::kFlatColumn : CMusicTheory::kSharpColumn);
}

CKeySignature::Spelling CKeySignature::Spell(int midiNote) const {
  // Spelled as a degree of the major key whose signature is drawn (in minor the
  // relative major: the same notes under the same signature).
  const KeyRow& key = gKeyNames[SignatureKey()];
  const int d = midiNote - key.tonic;
  const int r = CMusicTheory::FloorMod(d, 12);
  const int g = gDegree[r];
  const int step = 7 * CMusicTheory::FloorDiv(d, 12) + g + key.tonicLetter + key.stepOffset;
  Spelling s;
  s.staffStep = static_cast<std::uint8_t>(step);
  if (r == gModeSteps[kMajor][g]) return s;  // in the scale: the signature says it all

  // Signed distance of the pitch from the natural of its letter.
  const int pc = CMusicTheory::FloorMod(midiNote, 12);
  const int c = CMusicTheory::FloorMod(pc - gLetterPitchClass[CMusicTheory::FloorMod(step, 7)] + 6, 12) - 6;
  if (c == 0) {
    s.kind = SpellingKind::Natural;
  } else if ((c == 1 || c == -1) && IsBlackKey(pc)) {
    s.kind = c > 0 ? SpellingKind::Sharp : SpellingKind::Flat;
  } else {
    // The degree's letter would need E sharp, F flat, B sharp, C flat or a double
    // accidental: write the pitch under its own name in the key's direction.
    const StaffStepResult own = CMusicTheory::PitchToStaffStep(
        static_cast<std::int8_t>(pc), m_flats ? CMusicTheory::kFlatColumn : CMusicTheory::kSharpColumn);
    s.staffStep = static_cast<std::uint8_t>(own.step + 7 * CMusicTheory::FloorDiv(midiNote, 12));
    s.kind = KindOfAccidental(own.accidental);
  }
  return s;
}

void CKeySignature::Spell(const int* midiNote, BYTE* staffStep, BYTE* kind) const {
  if (!midiNote) return;
  const Spelling s = Spell(*midiNote);
  if (staffStep) *staffStep = s.staffStep;
  if (kind) *kind = static_cast<BYTE>(s.kind);
}

std::vector<CKeySignature::Sign> CKeySignature::GetSigns(int x, int y) const {
  std::vector<Sign> signs;
  const int s = GetSharps();
  for (int i = 0; i < s; ++i) {
    int o = 4 - gSharpOrder[i];
    if (o < 0) o += 7;
    signs.push_back({x + kSignWidth * i, y - kStepHeight * o, kSharpGlyph});
  }
  for (int i = 6; i >= 7 + s && s < 0; --i) {
    int o = 4 - gSharpOrder[i];
    if (o < 2) o += 7;
    signs.push_back({x + kSignWidth * (6 - i), y - kStepHeight * o, kFlatGlyph});
  }
  return signs;
}

int CKeySignature::Draw(CDC* pDC, int x, int y) const {
  const std::vector<Sign> signs = GetSigns(x, y);
  if (!pDC || signs.empty()) return GetWidth();
  CFont font;
  font.CreateFont(-kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
  CFont* oldFont = pDC->SelectObject(&font);
  const UINT oldAlign = pDC->SetTextAlign(TA_LEFT | TA_BASELINE);
  for (const Sign& sign : signs) {
    const char glyph = static_cast<char>(sign.glyph);
    pDC->TextOut(sign.x, sign.y, std::string_view(&glyph, 1));
  }
  pDC->SetTextAlign(oldAlign);
  pDC->SelectObject(oldFont);
  return GetWidth();
}

void CKeySignature::Write(CArchive& ar) const {
  ar.WriteU8(static_cast<std::uint8_t>((m_key & 0x0F) | (m_keyHighBits << 4)));
  ar.WriteI32(m_startBar);
}

void CKeySignature::Read(CArchive& ar) {
  const std::uint8_t b = ar.ReadU8();
  const std::int32_t startBar = ar.ReadI32();
  const int key = b & 0x0F;
  if (key >= kKeyCount) ar.ThrowBadData("key signature");
  m_key = static_cast<std::uint8_t>(key);
  m_keyHighBits = static_cast<std::uint8_t>(b >> 4);
  m_mode = kMajor;
  m_startBar = startBar;
  Rebuild();
}
