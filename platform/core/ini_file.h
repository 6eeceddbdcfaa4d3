#pragma once
// Reading a Windows profile (INI) file the way the system's profile-string call does:
// "[section]" headers and "key=value" lines; section and key names compare without case,
// names and values are trimmed of blanks (and a value of its enclosing quotes), a value
// is cut to the caller's buffer, a missing file, section or key gives the default. Lines
// of any length are read; lines that are neither a header nor hold "=" are skipped.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/bytestring.h"

class CIniFile {
public:
  // 255 characters and the terminating zero: the buffer the program reads into.
  static constexpr std::size_t kDefaultMaxChars = 255;

  // False when the file cannot be read (the file then holds nothing).
  bool Load(const std::string& path);
  void LoadText(std::string_view text);

  // The first value of the key in the first section of that name.
  CString GetString(std::string_view section, std::string_view key, std::string_view defaultValue = {},
                    std::size_t maxChars = kDefaultMaxChars) const;

private:
  static std::string Fold(std::string_view s);
  std::map<std::string, std::map<std::string, std::string>> m_sections;  // folded names
};
