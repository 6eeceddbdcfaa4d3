/*
 * Reads and writes binary data in a memory buffer. A loading archive gets all its bytes at
 * construction and moves m_pos forward through them; a storing archive appends to m_data and
 * leaves m_pos alone. Reads check the remaining bytes before they copy, so m_pos does not run past
 * the end. Using the wrong mode for a read, write or seek throws std::logic_error, while bad or
 * short data throws CArchiveException.
 */
#include "platform/core/archive.h"

#include <cstring>

#include "platform/core/file.h"

CArchive::CArchive() : m_mode(store) {}
CArchive::CArchive(std::vector<std::uint8_t> bytes) : m_mode(load), m_data(std::move(bytes)) {}
CArchive::CArchive(const std::uint8_t* data, std::size_t size) : m_mode(load), m_data(data, data + size) {}

void CArchive::Need(std::size_t n) const {
  if (m_mode != load) throw std::logic_error("read from a storing archive");
  // Subtracting from the size avoids the overflow that m_pos + n could have for a huge n. With 10
  // bytes and m_pos 6, n = 4 passes and 5 throws.
  if (n > m_data.size() - m_pos) throw CArchiveException(CArchiveException::endOfFile, "end of data");
}

void CArchive::ThrowBadData(const char* what) const {
  throw CArchiveException(CArchiveException::badData, what);
}

void CArchive::Seek(std::size_t pos) {
  if (m_mode != load) throw std::logic_error("seek in a storing archive");
  // The end itself is a valid position; AtEnd is then true.
  if (pos > m_data.size()) throw CArchiveException(CArchiveException::endOfFile, "seek past end");
  m_pos = pos;
}

void CArchive::Read(void* dst, std::size_t n) {
  Need(n);
  // An empty vector may return a null data pointer, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(dst, m_data.data() + m_pos, n);
  m_pos += n;
}

// The source must not lie inside this archive's own buffer, since insert may move the bytes it is
// copying from.
void CArchive::Write(const void* src, std::size_t n) {
  if (m_mode != store) throw std::logic_error("write to a loading archive");
  const auto* p = static_cast<const std::uint8_t*>(src);
  m_data.insert(m_data.end(), p, p + n);
}

std::vector<std::uint8_t> CArchive::ReadBytes(std::size_t n) {
  // Checked before the vector is built, so a corrupt length throws instead of asking for a huge
  // allocation.
  Need(n);
  std::vector<std::uint8_t> out(m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
                                m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
  m_pos += n;
  return out;
}

std::vector<std::uint8_t> CArchive::Peek(std::size_t n) const {
  // A storing archive has no bytes remaining, so it yields an empty vector.
  std::size_t k = std::min(n, BytesRemaining());
  return {m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
          m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + k)};
}

std::uint8_t CArchive::ReadU8() {
  Need(1);
  return m_data[m_pos++];
}

std::uint16_t CArchive::ReadU16() {
  Need(2);
  std::uint16_t v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
  m_pos += 2;
  return v;
}

std::uint32_t CArchive::ReadU32() {
  Need(4);
  // Each byte is widened to unsigned first; as a promoted int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  std::uint32_t v = static_cast<std::uint32_t>(m_data[m_pos]) |
                    (static_cast<std::uint32_t>(m_data[m_pos + 1]) << 8) |
                    (static_cast<std::uint32_t>(m_data[m_pos + 2]) << 16) |
                    (static_cast<std::uint32_t>(m_data[m_pos + 3]) << 24);
  m_pos += 4;
  return v;
}

float CArchive::ReadFloat() {
  std::uint32_t bits = ReadU32();
  float f;
  // Copies the bit pattern rather than converting the number, so a float written by WriteFloat
  // returns with the same bits.
  std::memcpy(&f, &bits, 4);
  return f;
}

void CArchive::WriteU16(std::uint16_t v) {
  std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  Write(b, 2);
}

void CArchive::WriteU32(std::uint32_t v) {
  std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  Write(b, 4);
}

void CArchive::WriteFloat(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  WriteU32(bits);
}

CString CArchive::ReadString() {
  std::uint32_t len = ReadU8();
  // 0xFF is a marker and not a length: 300 is stored as FF 2C 01, and 65534 as FF FF FF FE FF 00
  // 00.
  if (len == 0xFF) {
    len = ReadU16();
    // 0xFFFE announces a wide string, which this program never writes.
    if (len == 0xFFFE) ThrowBadData("wide string in archive");
    if (len == 0xFFFF) len = ReadU32();
  }
  if (len > BytesRemaining()) ThrowBadData("string longer than the data");
  CString s(reinterpret_cast<const char*>(m_data.data() + m_pos), len);
  m_pos += len;
  return s;
}

void CArchive::WriteString(std::string_view s) {
  std::size_t len = s.size();
  // The comparisons are strict because 0xFF, 0xFFFE and 0xFFFF are markers to ReadString; a length
  // of exactly 255 takes the three-byte form.
  if (len < 0xFF) {
    WriteU8(static_cast<std::uint8_t>(len));
  } else if (len < 0xFFFE) {
    WriteU8(0xFF);
    WriteU16(static_cast<std::uint16_t>(len));
  } else {
    WriteU8(0xFF);
    WriteU16(0xFFFF);
    WriteU32(static_cast<std::uint32_t>(len));
  }
  Write(s.data(), len);
}

CString CArchive::ReadOldString() {
  std::int16_t n = ReadI16();
  // Has to come before the cast to size_t, which would turn -1 into an enormous length.
  if (n < 0) ThrowBadData("negative string length");
  if (static_cast<std::size_t>(n) > BytesRemaining()) ThrowBadData("string longer than the data");
  CString s(reinterpret_cast<const char*>(m_data.data() + m_pos), static_cast<std::size_t>(n));
  m_pos += static_cast<std::size_t>(n);
  return s;
}

// Unlike in strings, 0xFFFE is an ordinary count here. The result is not compared with the data;
// CheckCount does that.
std::uint32_t CArchive::ReadCount() {
  std::uint32_t n = ReadU16();
  if (n == 0xFFFF) n = ReadU32();
  return n;
}

void CArchive::WriteCount(std::uint32_t n) {
  if (n < 0xFFFF) {
    WriteU16(static_cast<std::uint16_t>(n));
  } else {
    WriteU16(0xFFFF);
    WriteU32(n);
  }
}

void CArchive::CheckCount(std::uint64_t count, std::size_t minBytes) const {
  // Avoids dividing by zero, and still limits records without a minimum size to one per remaining
  // byte.
  if (minBytes == 0) minBytes = 1;
  // Division cannot overflow as count * minBytes could. With 10 bytes left and 4 per record, 2
  // records pass and 3 throw.
  if (count > BytesRemaining() / minBytes) ThrowBadData("count larger than the data");
}

CArchive LoadArchiveFromFile(const std::string& path) {
  CArchive ar(ReadFileBytes(path));
  ar.m_strFileName = path;
  return ar;
}

// Writes the whole buffer whatever the read position, so a loading archive would be saved complete
// as well.
void SaveArchiveToFile(const CArchive& ar, const std::string& path) {
  SafeSaveFile(path, ar.GetBuffer());
}
