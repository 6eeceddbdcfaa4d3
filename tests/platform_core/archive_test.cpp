/*
 * Checks the binary archive byte by byte: values are written to a memory buffer, compared with the
 * expected layout, and read back. The other half feeds damaged input and tells two errors apart:
 * endOfFile when the data stops inside a fixed-size item or a length prefix, and badData when a
 * complete length or count promises more than the remaining bytes can hold.
 */
#include "platform/core/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Takes ints so that values above 127 and character literals can be mixed in one list without
// narrowing errors; each is cut to its low 8 bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The archive error a read of these bytes ends with, or -1 when it ends without one.
template <typename Read>
int Cause(std::vector<std::uint8_t> bytes, Read read) {
  // The bytes are moved into an archive that reads them, and only archive exceptions are turned
  // into a code. Anything else, such as a failed huge allocation, escapes and fails the test.
  CArchive in(std::move(bytes));
  try {
    read(in);
  } catch (const CArchiveException& e) {
    return static_cast<int>(e.m_cause);
  }
  return -1;
}

TEST(Archive, StringPrefixesByLength) {
  struct Case {
    std::size_t len;
    std::vector<std::uint8_t> prefix;
  };
  // The prefix grows at two limits. Up to 254 the length is one byte; from 255 a 0xFF is followed
  // by 16 bits; from 65534 three 0xFF are followed by 32 bits. The second limit falls there
  // because 65534 in the 16-bit form would be FF FE FF, the wide-string marker refused further
  // down. 70000 is 0x11170, hence 70 11 01 00.
  const Case cases[] = {
      {0, Bytes({0x00})},
      {254, Bytes({0xFE})},
      {255, Bytes({0xFF, 0xFF, 0x00})},
      {65533, Bytes({0xFF, 0xFD, 0xFF})},
      {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.len);
    std::string text(c.len, 'x');
    // A repeating alphabet instead of one letter, so that shifted or swapped text does not compare
    // equal.
    for (std::size_t i = 0; i < c.len; ++i) text[i] = static_cast<char>('a' + i % 26);
    CArchive out;
    out.WriteString(text);
    std::vector<std::uint8_t> expected = c.prefix;
    expected.insert(expected.end(), text.begin(), text.end());
    ASSERT_EQ(out.GetBuffer(), expected);

    CArchive in(expected);
    EXPECT_EQ(in.ReadString(), text);
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(Archive, StringKeepsEveryByte) {
  std::string all;
  // Covers the zero byte and those above 127; neither may end or alter the string.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  CArchive out;
  out << all;
  CArchive in(out.TakeBuffer());
  EXPECT_EQ(in.ReadString(), all);
}

TEST(Archive, IntegersAndFloatsLittleEndianUnaligned) {
  CArchive out;
  out << std::uint8_t(0xAB) << std::int8_t(-2) << std::uint16_t(0x1234) << std::int16_t(-3)
      << std::uint32_t(0xDEADBEEF) << std::int32_t(-5) << 100.0f << -0.5f;
  // Twenty-two bytes with no padding: the 32-bit value starts at offset 6, off its natural
  // alignment. 100.0f is 0x42C80000 and -0.5f is 0xBF000000, low byte first.
  EXPECT_EQ(out.GetBuffer(),
            Bytes({0xAB, 0xFE, 0x34, 0x12, 0xFD, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0xFB, 0xFF, 0xFF, 0xFF,
                   0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x00, 0xBF}));
  CArchive in(out.TakeBuffer());
  std::uint8_t u8; std::int8_t i8; std::uint16_t u16; std::int16_t i16;
  std::uint32_t u32; std::int32_t i32; float f1, f2;
  in >> u8 >> i8 >> u16 >> i16 >> u32 >> i32 >> f1 >> f2;
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i16, -3);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(i32, -5);
  EXPECT_EQ(f1, 100.0f);
  EXPECT_EQ(f2, -0.5f);

  // Values around the sign bit, written once unsigned and once signed, so both must keep the same
  // 32 bits.
  const std::uint32_t extremes[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  for (std::uint32_t v : extremes) {
    CArchive o;
    o.WriteU32(v);
    o.WriteI32(static_cast<std::int32_t>(v));
    CArchive i(o.TakeBuffer());
    EXPECT_EQ(i.ReadU32(), v);
    EXPECT_EQ(i.ReadI32(), static_cast<std::int32_t>(v));
  }
  // Infinity and the smallest denormal come back only if the float's bits are stored without
  // passing through text or rounding.
  CArchive o;
  o << std::numeric_limits<float>::infinity() << std::numeric_limits<float>::denorm_min();
  CArchive i(o.TakeBuffer());
  EXPECT_TRUE(std::isinf(i.ReadFloat()));
  EXPECT_EQ(i.ReadFloat(), std::numeric_limits<float>::denorm_min());
}

TEST(Archive, TruncatedInputIsEndOfData) {
  EXPECT_EQ(Cause({}, [](CArchive& a) { a.ReadU8(); }), CArchiveException::endOfFile);
  EXPECT_EQ(Cause(Bytes({1}), [](CArchive& a) { a.ReadU16(); }), CArchiveException::endOfFile);
  EXPECT_EQ(Cause(Bytes({1, 2, 3}), [](CArchive& a) { a.ReadU32(); }), CArchiveException::endOfFile);
  EXPECT_EQ(Cause(Bytes({1, 2, 3}), [](CArchive& a) { a.ReadFloat(); }), CArchiveException::endOfFile);
  // The 0xFF announces a 16-bit length but a single byte follows, so the prefix itself is cut
  // short.
  EXPECT_EQ(Cause(Bytes({0xFF, 0x01}), [](CArchive& a) { a.ReadString(); }), CArchiveException::endOfFile);
  EXPECT_EQ(Cause(Bytes({0xFF, 0xFF, 0xFF, 0x00}), [](CArchive& a) { a.ReadString(); }),
            CArchiveException::endOfFile);
  EXPECT_EQ(Cause(Bytes({1, 2}), [](CArchive& a) { a.ReadBytes(3); }), CArchiveException::endOfFile);
}

TEST(Archive, LyingLengthsAreBadDataBeforeAllocation) {
  // A string that claims 4 GiB, one that claims more than is there, and the wide marker.
  EXPECT_EQ(Cause(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](CArchive& a) { a.ReadString(); }),
            CArchiveException::badData);
  // The prefix is complete this time: it claims five characters and two are left.
  EXPECT_EQ(Cause(Bytes({0x05, 'a', 'b'}), [](CArchive& a) { a.ReadString(); }), CArchiveException::badData);
  EXPECT_EQ(Cause(Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a', 0}), [](CArchive& a) { a.ReadString(); }),
            CArchiveException::badData);
  // A count of 0x7FFFFFFF records of 4 bytes in 8 bytes of data.
  EXPECT_EQ(Cause(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}),
                  [](CArchive& a) { a.CheckCount(a.ReadU32(), 4); }),
            CArchiveException::badData);
  // Eight bytes hold exactly two records of four; a third would need twelve.
  CArchive ok(Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_NO_THROW(ok.CheckCount(2, 4));
  EXPECT_THROW(ok.CheckCount(3, 4), CArchiveException);
}

TEST(Archive, OldStrings) {
  // The old form is a signed 16-bit length followed by the characters: 3 gives "abc", 0 gives an
  // empty string, and FF FF reads as -1 and is refused.
  CArchive in(Bytes({3, 0, 'a', 'b', 'c', 0, 0, 0xFF, 0xFF, 'x', 5, 0, 'y'}));
  EXPECT_EQ(in.ReadOldString(), "abc");
  EXPECT_EQ(in.ReadOldString(), "");
  EXPECT_THROW(in.ReadOldString(), CArchiveException);  // length -1
  CArchive lying(Bytes({5, 0, 'y'}));
  EXPECT_THROW(lying.ReadOldString(), CArchiveException);
}

TEST(Archive, ObjectCountForms) {
  CArchive out;
  out.WriteCount(3);
  out.WriteCount(0xFFFF);
  // A small count takes two bytes. 0xFFFF doubles as the escape for the long form, so the count
  // 0xFFFF must itself be written as the escape plus 32 bits.
  EXPECT_EQ(out.GetBuffer(), Bytes({3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  CArchive in(out.TakeBuffer());
  EXPECT_EQ(in.ReadCount(), 3u);
  EXPECT_EQ(in.ReadCount(), 0xFFFFu);
}
}  // namespace
