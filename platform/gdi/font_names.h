#pragma once
// Font faces: the free fonts that stand in for the faces the program names, and the
// mapping from the program's 8-bit text to code points.
#include <string>
#include <string_view>

#include "platform/core/types.h"

namespace qvx {

// The installed face for a face name the program uses ("Times New Roman" -> a
// metric-compatible serif, ...). Faces not in the table come back unchanged; an empty face
// gets the stand-in for its pitch and family byte.
std::string SubstituteFontFace(std::string_view face, BYTE pitchAndFamily = 0);

// True for the music font's face (compared without regard to case).
bool IsMusicFace(std::string_view face);

// The code point of a byte drawn in the music font. Bytes below 0x80 keep their ASCII code
// point (letters, digits, '+' sharp, '-' flat); bytes from 0x80 up sit in the private use
// area at U+F000 + byte, so no code page ever touches them.
constexpr char32_t MusicCharToCodePoint(unsigned char c) {
  return c < 0x80 ? static_cast<char32_t>(c) : static_cast<char32_t>(0xF000 + c);
}

// The code points of a byte string drawn in the given face: the music font through
// MusicCharToCodePoint, every other face through Windows-1252.
std::u32string DecodeFontText(std::string_view face, std::string_view bytes);

}  // namespace qvx
