/*
 * Chooses the installed face for a requested one and turns 8-bit text into code points. Both
 * compare face names without regard to case. Neither fails: an unlisted face passes through, and a
 * face other than the music font is decoded as Windows-1252.
 */
#include "platform/gdi/font_names.h"

#include <array>

#include "platform/core/bytestring.h"
#include "platform/gdi/gdi_objects.h"

namespace qvx {

namespace {

struct Substitute {
  const char* face;
  const char* installed;
};

// Faces the program names, each with a metric-compatible free face.
constexpr std::array<Substitute, 9> kSubstitutes{{
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
}};

}  // namespace

std::string SubstituteFontFace(std::string_view face, BYTE pitchAndFamily) {
  if (face.empty()) {
    // The high four bits hold the family and the low two the pitch. Roman is tested first, so 0x11
    // gives the serif face although its pitch is fixed, while 0x01 gives the mono face.
    BYTE family = pitchAndFamily & 0xF0;
    if (family == FF_ROMAN) return "Liberation Serif";
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return "Liberation Mono";
    return "Liberation Sans";
  }
  for (const auto& s : kSubstitutes)
    if (CompareNoCase(face, s.face) == 0) return s.installed;
  return std::string(face);
}

bool IsMusicFace(std::string_view face) { return CompareNoCase(face, kMusicFontFace) == 0; }

std::u32string DecodeFontText(std::string_view face, std::string_view bytes) {
  std::u32string out;
  // Each byte gives exactly one code point, so this room is enough.
  out.reserve(bytes.size());
  bool music = IsMusicFace(face);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    out += music ? MusicCharToCodePoint(c) : Cp1252ToUnicode(c);
  }
  return out;
}

}  // namespace qvx
