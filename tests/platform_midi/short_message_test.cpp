/*
 * Checks that a short message packs with its status in the low byte, and that the status alone
 * decides its length on the wire.
 */
#include <gtest/gtest.h>

#include "platform/midi/short_message.h"

TEST(ShortMessage, PacksStatusThenDataFromTheLowByte) {
  constexpr ShortMessage m{0x93, 60, 100};
  static_assert(m.Pack() == 0x643C93);
  EXPECT_EQ(ShortMessage::Unpack(0xFF643C93).Pack(), 0x643C93u);  // the high byte is ignored
  EXPECT_EQ(m.Channel(), 3);
  EXPECT_EQ(m.Kind(), 0x90);
}

// Length 0 stands for a status that starts no short message, such as a data byte or 0xF0.
TEST(ShortMessage, LengthOnTheWire) {
  const struct {
    BYTE status;
    int length;
  } cases[] = {
      {0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2},
      {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0}, {0xF6, 1}, {0xF7, 0},
      {0xF8, 1}, {0xFE, 1}, {0xFF, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ((ShortMessage{c.status, 0, 0}.Length()), c.length) << std::hex << int(c.status);
}
