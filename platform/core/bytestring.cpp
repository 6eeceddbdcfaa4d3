/*
 * Converts text between Windows-1252 bytes and UTF-8, and gives CString its 1252-aware case
 * folding and its int-based positions. Both conversions rest on kHigh, indexed by byte one way and
 * searched by code point the other, so a change to the table changes both. Folding maps one byte
 * to one byte, so text keeps its length. The formatting methods all end in FormatV.
 */
#include "platform/core/bytestring.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// 0x80-0x9F of Windows-1252; undefined codes keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Lower case lies 32 above upper case in ASCII and in 0xE0-0xFE, but 16 above it for 0x9A, 0x9C
// and 0x9E; 0xFF pairs with 0x9F. So 0xE9 becomes 0xC9, while 0xF7, the division sign, stays.
unsigned char FoldUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  if (c == 0xFF) return 0x9F;
  return c;
}
// The exact reverse of FoldUpper's pairs; here the sign to leave alone is 0xD7, the multiplication
// sign.
unsigned char FoldLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}
}  // namespace

char32_t Cp1252ToUnicode(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

int UnicodeToCp1252(char32_t cp) {
  // Code points 0x80-0x9F go on to the table, where only the undefined codes find themselves: 0x81
  // gives 0x81, but 0x80 gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    char32_t cp = Cp1252ToUnicode(b);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // No table entry exceeds 0x2122, so three bytes are enough. Byte 0x80 is U+20AC and comes
      // out as E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else { out += '?'; ++i; continue; }
    // A sequence that needs more bytes than are left gives one '?' and ends the conversion.
    if (i + n > s.size()) { out += '?'; break; }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: E2 41 42
    // gives "?AB".
    if (!ok) { out += '?'; ++i; continue; }
    i += n;
    int b = UnicodeToCp1252(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding to lower case settles where the signs between 'Z' and 'a' sort: '_' (0x5F) comes
    // before every letter.
    unsigned char x = FoldLower(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void CString::FormatV(const char* fmt, va_list args) {
  va_list copy;
  // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the real pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) { clear(); return; }
  // One byte more for the terminating zero, which assign leaves out. The separate buffer also lets
  // an argument point into this string, which changes only afterwards.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

CString CString::Formatted(const char* fmt, ...) {
  CString s;
  va_list args;
  va_start(args, fmt);
  s.FormatV(fmt, args);
  va_end(args);
  return s;
}

// The :: is needed: inside the class the plain name finds only this one-argument member.
int CString::CompareNoCase(std::string_view o) const { return ::CompareNoCase(*this, o); }

CString CString::Left(int n) const {
  if (n <= 0) return {};
  return CString(substr(0, static_cast<size_t>(n)));
}
CString CString::Right(int n) const {
  if (n <= 0) return {};
  // Without the limit, size() - k would wrap round for an n longer than the string.
  size_t k = std::min(size(), static_cast<size_t>(n));
  return CString(substr(size() - k));
}
CString CString::Mid(int first) const {
  if (first < 0) first = 0;
  // substr throws when the start lies beyond the end, so such a start is answered here with an
  // empty string.
  if (static_cast<size_t>(first) >= size()) return {};
  return CString(substr(static_cast<size_t>(first)));
}
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count <= 0 || static_cast<size_t>(first) >= size()) return {};
  // substr cuts the count to what is left: Mid(4, 10) of "abcdef" gives "ef".
  return CString(substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
int CString::Find(char c, int start) const {
  if (start < 0) start = 0;
  auto p = find(c, static_cast<size_t>(start));
  return p == npos ? -1 : static_cast<int>(p);
}
int CString::Find(std::string_view s, int start) const {
  if (start < 0) start = 0;
  auto p = find(s, static_cast<size_t>(start));
  return p == npos ? -1 : static_cast<int>(p);
}
int CString::ReverseFind(char c) const {
  auto p = rfind(c);
  return p == npos ? -1 : static_cast<int>(p);
}
void CString::MakeUpper() {
  for (auto& c : *this) c = static_cast<char>(FoldUpper(static_cast<unsigned char>(c)));
}
void CString::MakeLower() {
  for (auto& c : *this) c = static_cast<char>(FoldLower(static_cast<unsigned char>(c)));
}
void CString::TrimLeft() {
  size_t i = 0;
  while (i < size() && (at(i) == ' ' || at(i) == '\t' || at(i) == '\r' || at(i) == '\n')) ++i;
  erase(0, i);
}
void CString::TrimRight() {
  while (!empty() && (back() == ' ' || back() == '\t' || back() == '\r' || back() == '\n')) pop_back();
}
int CString::Replace(std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop would never end.
  if (from.empty()) return 0;
  int count = 0;
  size_t pos = 0;
  while ((pos = find(from, pos)) != npos) {
    replace(pos, from.size(), to);
    // Goes on after the inserted text, so replacing "a" with "aa" ends, and "aa" with "a" turns
    // "aaa" into "aa" with a count of 1.
    pos += to.size();
    ++count;
  }
  return count;
}

std::string PathText(std::string_view path) { return Utf8ToCp1252(path); }
