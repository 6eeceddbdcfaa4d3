#pragma once
// Binary archive with the framework's encodings: little-endian integers, IEEE singles
// (unaligned), and 8-bit strings with a length prefix. A loading archive holds all of its
// bytes, so every length and count is checked against what remains before anything is
// allocated.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytestring.h"

class CArchiveException : public std::runtime_error {
public:
  enum Cause { endOfFile, badData, badIndex };
  CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
  Cause m_cause;
};

class CArchive {
public:
  enum Mode { load, store };

  // A storing archive that collects its bytes in memory.
  CArchive();
  // A loading archive over these bytes.
  explicit CArchive(std::vector<std::uint8_t> bytes);
  CArchive(const std::uint8_t* data, std::size_t size);

  bool IsLoading() const { return m_mode == load; }
  bool IsStoring() const { return m_mode == store; }

  // Loading: the read position and the bytes left after it.
  std::size_t GetPosition() const { return m_mode == load ? m_pos : m_data.size(); }
  std::size_t BytesRemaining() const { return m_mode == load ? m_data.size() - m_pos : 0; }
  bool AtEnd() const { return BytesRemaining() == 0; }
  // Moves the read position (loading only); past the end is end-of-data.
  void Seek(std::size_t pos);
  // Storing: everything written so far. Loading: all of the bytes.
  const std::vector<std::uint8_t>& GetBuffer() const { return m_data; }
  std::vector<std::uint8_t> TakeBuffer() { return std::move(m_data); }

  void Read(void* dst, std::size_t n);
  void Write(const void* src, std::size_t n);
  std::vector<std::uint8_t> ReadBytes(std::size_t n);
  void WriteBytes(const std::vector<std::uint8_t>& b) { Write(b.data(), b.size()); }
  // Looks at the next n bytes without consuming them (fewer when fewer remain).
  std::vector<std::uint8_t> Peek(std::size_t n) const;

  std::uint8_t ReadU8();
  std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
  std::uint16_t ReadU16();
  std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
  std::uint32_t ReadU32();
  std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
  float ReadFloat();
  void WriteU8(std::uint8_t v) { Write(&v, 1); }
  void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
  void WriteU16(std::uint16_t v);
  void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
  void WriteU32(std::uint32_t v);
  void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
  void WriteFloat(float v);

  // The framework's string: length < 255 one byte; else 0xFF + u16 below 0xFFFE;
  // else 0xFF, 0xFFFF + u32. Then the bytes, without terminator.
  CString ReadString();
  void WriteString(std::string_view s);

  // The older single-track files' string: i16 length n, then n bytes (0 is empty; a
  // negative length is bad data).
  CString ReadOldString();

  // The framework's object count: u16, or 0xFFFF followed by a u32.
  std::uint32_t ReadCount();
  void WriteCount(std::uint32_t n);

  // Throws bad data unless count records of at least minBytes each fit in what remains.
  void CheckCount(std::uint64_t count, std::size_t minBytes) const;

  [[noreturn]] void ThrowBadData(const char* what) const;

  // Stream operators in the framework's style.
  CArchive& operator<<(std::uint8_t v) { WriteU8(v); return *this; }
  CArchive& operator<<(std::int8_t v) { WriteI8(v); return *this; }
  CArchive& operator<<(std::uint16_t v) { WriteU16(v); return *this; }
  CArchive& operator<<(std::int16_t v) { WriteI16(v); return *this; }
  CArchive& operator<<(std::uint32_t v) { WriteU32(v); return *this; }
  CArchive& operator<<(std::int32_t v) { WriteI32(v); return *this; }
  CArchive& operator<<(float v) { WriteFloat(v); return *this; }
  CArchive& operator<<(std::string_view s) { WriteString(s); return *this; }
  CArchive& operator<<(const std::string& s) { WriteString(s); return *this; }
  CArchive& operator<<(const char* s) { WriteString(s); return *this; }
  CArchive& operator>>(std::uint8_t& v) { v = ReadU8(); return *this; }
  CArchive& operator>>(std::int8_t& v) { v = ReadI8(); return *this; }
  CArchive& operator>>(std::uint16_t& v) { v = ReadU16(); return *this; }
  CArchive& operator>>(std::int16_t& v) { v = ReadI16(); return *this; }
  CArchive& operator>>(std::uint32_t& v) { v = ReadU32(); return *this; }
  CArchive& operator>>(std::int32_t& v) { v = ReadI32(); return *this; }
  CArchive& operator>>(float& v) { v = ReadFloat(); return *this; }
  CArchive& operator>>(CString& s) { s = ReadString(); return *this; }
  CArchive& operator>>(std::string& s) { s = ReadString(); return *this; }

  // The file the archive belongs to, for messages.
  std::string m_strFileName;

private:
  void Need(std::size_t n) const;
  Mode m_mode;
  std::vector<std::uint8_t> m_data;
  std::size_t m_pos = 0;
};

// Loads a whole file into a loading archive (CFileException on failure).
CArchive LoadArchiveFromFile(const std::string& path);
// Writes a storing archive's bytes safely over path (CFileException on failure).
void SaveArchiveToFile(const CArchive& ar, const std::string& path);
