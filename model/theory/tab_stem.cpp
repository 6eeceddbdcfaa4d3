/*
 * Packs two signed fields into the low 24 bits of one word and moves those bits to and from an
 * archive as three bytes.
 */
#include "model/theory/tab_stem.h"

#include <algorithm>

#include "platform/core/archive.h"

namespace {
constexpr std::uint32_t kAnchorMask = 0x3FF;          // bits 0-9
constexpr std::uint32_t kLengthMask = 0x3FFF << 10;   // bits 10-23

// Flips the sign bit, then subtracts its weight: for 10 bits, 0x3FF becomes 0x1FF (511), less 512
// gives -1. Bits above the field must already be clear.
int SignExtend(std::uint32_t v, int bits) {
  const std::uint32_t sign = 1u << (bits - 1);
  return static_cast<int>((v ^ sign)) - static_cast<int>(sign);
}
}  // namespace

int CTabStem::GetAnchor() const { return SignExtend(m_word & kAnchorMask, 10); }

void CTabStem::SetAnchor(int anchor) {
  // Only this setter limits the range; an anchor loaded by Read can be anything from -512 to 511.
  anchor = std::clamp(anchor, kAnchorMin, kAnchorMax);
  m_word = (m_word & ~kAnchorMask) | (static_cast<std::uint32_t>(anchor) & kAnchorMask);
}

int CTabStem::GetLength() const { return SignExtend((m_word & kLengthMask) >> 10, 14); }

void CTabStem::SetLength(int length) {
  length = std::clamp(length, kLengthMin, kLengthMax);
  m_word = (m_word & ~kLengthMask) | ((static_cast<std::uint32_t>(length) << 10) & kLengthMask);
}

int CTabStem::Write(CArchive& ar) const {
  ar.WriteU8(static_cast<std::uint8_t>(m_word));
  ar.WriteU8(static_cast<std::uint8_t>(m_word >> 8));
  ar.WriteU8(static_cast<std::uint8_t>(m_word >> 16));
  return 1;
}

int CTabStem::Read(CArchive& ar) {
  std::uint32_t b0 = ar.ReadU8();
  std::uint32_t b1 = ar.ReadU8();
  std::uint32_t b2 = ar.ReadU8();
  m_word = (m_word & 0xFF000000u) | b0 | (b1 << 8) | (b2 << 16);
  return 1;
}
