#pragma once
// A compiled HTML help file (lessons ".pqn"/".chm", the help file), read with chmlib.
// Paths inside the file start with '/'; lookups accept backslashes and fall back to a
// case-insensitive match, since the pages were written on a case-insensitive system.
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/chm_directory.h"

struct chmFile;

class CChmFile {
public:
  // Objects larger than this are not read (a damaged directory can claim any size).
  static constexpr unsigned long long kMaxObjectSize = 64ull << 20;

  CChmFile();
  ~CChmFile();
  CChmFile(const CChmFile&) = delete;
  CChmFile& operator=(const CChmFile&) = delete;

  // False when the file is missing or is no compiled help file; the directory is read and
  // checked first, so a damaged file is refused before chmlib reads it.
  bool Open(const std::string& path);
  // Whether the last Open found a file that is damaged (not merely missing).
  bool IsDamaged() const { return m_damaged; }
  bool IsOpen() const { return m_file != nullptr; }
  void Close();

  // The object's bytes; false when it is missing, too large or cannot be read whole.
  bool Read(std::string_view path, std::string& out) const;
  bool Contains(std::string_view path) const;
  // The default topic recorded in the file's "#SYSTEM" record (code 2), as an internal
  // path with a leading '/'; empty when there is none.
  std::string DefaultTopic() const;
  // The paths of the file's own objects (not the ones starting with '#', '$' or "::").
  std::vector<std::string> Files() const;

  // '\' becomes '/', a leading '/' is added, "." and ".." are resolved without leaving
  // the root; empty segments are dropped.
  static std::string NormalizePath(std::string_view path);

private:
  std::string Resolve(std::string_view path) const;  // the stored spelling, or ""
  // The whole object stored under name; false when it is missing, too large or unreadable.
  bool ReadObject(const std::string& name, std::string& out) const;
  chmFile* m_file = nullptr;
  CChmDirectory m_directory;
  bool m_damaged = false;
};
