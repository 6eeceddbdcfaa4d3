#pragma once
// Builds song-file bytes field by field, as the file's tables lay them out, so fixtures
// do not depend on the writers they check.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class SongBytes {
public:
  SongBytes& u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); return *this; }
  SongBytes& i8(int v) { return u8(static_cast<std::uint8_t>(v)); }
  SongBytes& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  SongBytes& i16(int v) { return u16(static_cast<std::uint16_t>(v)); }
  SongBytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  SongBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  SongBytes& f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  SongBytes& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
  SongBytes& raw(std::string_view s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
  SongBytes& raw(const std::vector<std::uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); return *this; }
  // The archive string with a one-byte length (the fixtures stay below 255).
  SongBytes& str(std::string_view s) { return u8(static_cast<unsigned>(s.size())).raw(s); }
  // The older files' string: i16 length, then the characters.
  SongBytes& oldStr(std::string_view s) { return i16(static_cast<int>(s.size())).raw(s); }
  std::size_t size() const { return b.size(); }
  std::vector<std::uint8_t> b;
};
