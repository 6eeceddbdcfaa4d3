/*
 * Drives the font tests from one constant table. They loop over its whole length, so a new row is
 * checked and drawn without further changes. The per-glyph checks use the code and the meaning and
 * render at one fixed size; height, alignment, place and weight take effect on the glyph sheet.
 * Codes must differ and so must their shapes, because each pair of rows is rendered and compared.
 */
#pragma once
// Every code the program draws in the music font, with the way it draws it: the font
// height, the text alignment and what the glyph stands on. Shared by the font tests and the
// glyph sheet.
#include "platform/gdi/dc.h"

enum class GlyphPlace { OnMiddleLine, OnBottomLine, HangFromStemTop, RiseFromStemEnd, FromPoint };

struct MusicGlyph {
  // Unsigned, because most codes lie above 0x7F and would turn negative in a signed char.
  unsigned char code;
  // Shown in failure messages and in the sheet's label, whose 64-byte buffer cuts off text beyond
  // 58 characters.
  const char* meaning;
  // Kept positive here; the sheet negates it for lfHeight.
  int height;  // character height in twips
  UINT align;
  GlyphPlace place;
  // Last and defaulted, so rows that want the normal weight can leave it out. True selects weight
  // 700 instead of 400.
  bool bold = false;
};

constexpr UINT kCentreBaseline = TA_CENTER | TA_BASELINE;
constexpr UINT kLeftBaseline = TA_LEFT | TA_BASELINE;
// TA_LEFT and TA_TOP are both zero, so this value is 0 and can't be tested for with a bit mask.
constexpr UINT kLeftTop = TA_LEFT | TA_TOP;
constexpr UINT kCentreTop = TA_CENTER | TA_TOP;

// Row order is sheet order, eight to a line: the treble clef at index 6 lands in the seventh
// column of the first line.
inline constexpr MusicGlyph kMusicGlyphs[] = {
    {0xAF, "filled head", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xB0, "half head", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xB1, "whole head", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xFA, "natural", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xFB, "sharp", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xFC, "flat", 460, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xB2, "treble clef", 1000, kLeftBaseline, GlyphPlace::OnBottomLine},
    {0xA8, "quarter rest", 340, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xA9, "eighth rest", 340, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xAA, "16th rest", 340, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xAB, "32nd rest", 340, kCentreBaseline, GlyphPlace::OnMiddleLine},
    {0xA1, "8th flag up", 400, kLeftTop, GlyphPlace::HangFromStemTop},
    {0xA2, "8th flag down", 400, kLeftBaseline, GlyphPlace::RiseFromStemEnd},
    {0xA3, "16th flag up", 400, kLeftTop, GlyphPlace::HangFromStemTop},
    {0xA4, "16th flag down", 400, kLeftBaseline, GlyphPlace::RiseFromStemEnd},
    {0xA5, "32nd flag up", 400, kLeftTop, GlyphPlace::HangFromStemTop},
    {0xA6, "32nd flag down", 400, kLeftBaseline, GlyphPlace::RiseFromStemEnd},
    {0xF0, "time 0", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF1, "time 1", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF2, "time 2", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF3, "time 3", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF4, "time 4", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF5, "time 5", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF6, "time 6", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF7, "time 7", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF8, "time 8", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xF9, "time 9", 350, kCentreBaseline, GlyphPlace::OnMiddleLine, true},
    {0xBE, "ppp", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xBF, "pp", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC0, "p", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC1, "mp", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC3, "mf", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC4, "f", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC5, "ff", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xC6, "fff", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xD8, "accent", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xD3, "marcato", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xDD, "staccato", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xDE, "tenuto", 320, kLeftTop, GlyphPlace::FromPoint},
    {0x96, "tremolo 1", 320, kLeftTop, GlyphPlace::FromPoint},
    {0x97, "tremolo 2", 320, kLeftTop, GlyphPlace::FromPoint},
    {0x98, "tremolo 3", 320, kLeftTop, GlyphPlace::FromPoint},
    {0x99, "tremolo 4", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xCC, "vibrato", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xCD, "trill", 320, kLeftTop, GlyphPlace::FromPoint},
    {0xCF, "down stroke", 240, kCentreTop, GlyphPlace::FromPoint},
    {0xD0, "up stroke", 240, kCentreTop, GlyphPlace::FromPoint},
    {0xD1, "rasgueado", 240, kCentreTop, GlyphPlace::FromPoint},
    {0x83, "tap index", 240, kCentreTop, GlyphPlace::FromPoint},
    {0x84, "tap middle", 240, kCentreTop, GlyphPlace::FromPoint},
    {0x85, "tap ring", 240, kCentreTop, GlyphPlace::FromPoint},
    {0x86, "tap pinky", 240, kCentreTop, GlyphPlace::FromPoint},
    {0x89, "tap thumb", 240, kCentreTop, GlyphPlace::FromPoint},
    {0xAC, "grace stem up", 450, kLeftBaseline, GlyphPlace::FromPoint},
    {0xAD, "grace stem down", 450, kLeftTop, GlyphPlace::FromPoint},
    {0xBC, "bend 1/4", 195, TA_CENTER | TA_BOTTOM, GlyphPlace::FromPoint},
    {0xBD, "bend 1/2", 195, TA_CENTER | TA_BOTTOM, GlyphPlace::FromPoint},
    {'+', "sharp in names", 225, kLeftTop, GlyphPlace::FromPoint},
    {'-', "flat in names", 225, kLeftTop, GlyphPlace::FromPoint},
};
