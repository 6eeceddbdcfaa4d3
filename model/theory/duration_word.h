#pragma once
// An event's duration word: bits 0-9 ticks, 10-16 the glyph letter of the note value,
// 17 dotted, 18-23 unassigned but kept; only bits 0-23 are stored.
#include <cstdint>

class CDurationWord {
public:
  static constexpr std::uint32_t kTicksMask = 0x3FF;
  static constexpr int kLetterShift = 10;
  static constexpr std::uint32_t kLetterMask = 0x7Fu << kLetterShift;
  static constexpr std::uint32_t kDottedBit = 1u << 17;
  static constexpr std::uint32_t kStoredMask = 0xFFFFFF;

  constexpr CDurationWord() = default;
  constexpr explicit CDurationWord(std::uint32_t word) : m_word(word) {}

  constexpr int GetTicks() const { return static_cast<int>(m_word & kTicksMask); }
  constexpr char GetLetter() const { return static_cast<char>((m_word & kLetterMask) >> kLetterShift); }
  constexpr bool IsDotted() const { return (m_word & kDottedBit) != 0; }
  constexpr std::uint32_t GetWord() const { return m_word; }

  constexpr void SetTicks(int ticks) {
    m_word = (m_word & ~kTicksMask) | (static_cast<std::uint32_t>(ticks) & kTicksMask);
  }
  constexpr void SetLetter(char letter) {
    m_word = (m_word & ~kLetterMask) |
             ((static_cast<std::uint32_t>(static_cast<unsigned char>(letter)) << kLetterShift) & kLetterMask);
  }
  constexpr void SetDotted(bool dotted) { m_word = dotted ? (m_word | kDottedBit) : (m_word & ~kDottedBit); }
  // Replaces the stored bits 0-23.
  constexpr void SetStoredBits(std::uint32_t bits) {
    m_word = (m_word & ~kStoredMask) | (bits & kStoredMask);
  }

  // Snaps a length to a note value: ticks, letter and dotted flag; bits 18-23 stay.
  void Classify(int ticks);
  // The longest length a note value holds exactly that is not above ticks; 0 when none is.
  static int LongestWithin(int ticks);

  constexpr bool operator==(const CDurationWord&) const = default;

private:
  std::uint32_t m_word = 0;
};
