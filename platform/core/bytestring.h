#pragma once
// The model's text: 8-bit bytes kept exactly (Windows-1252 text in files and the profile).
// Only the UI boundary converts, with Cp1252ToUtf8 / Utf8ToCp1252.
#include <cstdarg>
#include <string>
#include <string_view>

class CString : public std::string {
public:
  using std::string::string;
  CString() = default;
  CString(const std::string& s) : std::string(s) {}
  CString(std::string&& s) : std::string(std::move(s)) {}
  CString(std::string_view s) : std::string(s) {}

  int GetLength() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }
  void Empty() { clear(); }
  char GetAt(int i) const { return (*this)[static_cast<size_t>(i)]; }
  operator const char*() const { return c_str(); }

  // printf-style formatting into this string.
  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* fmt, va_list args);
  static CString Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  int Compare(std::string_view o) const { return std::string_view(*this).compare(o) < 0 ? -1 : (std::string_view(*this) == o ? 0 : 1); }
  // Case-insensitive compare as the framework did for ANSI text (Windows-1252 letters fold too).
  int CompareNoCase(std::string_view o) const;

  CString Left(int n) const;
  CString Right(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Find(char c, int start = 0) const;
  int Find(std::string_view s, int start = 0) const;
  int ReverseFind(char c) const;
  void MakeUpper();
  void MakeLower();
  void TrimLeft();
  void TrimRight();
  void Trim() { TrimRight(); TrimLeft(); }
  int Replace(std::string_view from, std::string_view to);
};

// Windows-1252 <-> UTF-8. The five codes that 1252 leaves undefined map to the C1 code
// points of the same value, so all 256 bytes survive a round trip. Characters 1252 lacks
// become '?'.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);
// One byte's Unicode code point.
char32_t Cp1252ToUnicode(unsigned char byte);
// The byte for a code point, or -1 when 1252 has none.
int UnicodeToCp1252(char32_t cp);

// Paths are the system's bytes (UTF-8), never 8-bit text. A path shown in a program
// message becomes that text; characters 1252 lacks show as '?'.
std::string PathText(std::string_view path);

int CompareNoCase(std::string_view a, std::string_view b);
