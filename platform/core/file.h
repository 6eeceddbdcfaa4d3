#pragma once
// Whole-file reads and safe saves; failures are exceptions that carry the path.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class CFileException : public std::runtime_error {
public:
  CFileException(const std::string& path, const std::string& what)
      : std::runtime_error(what + ": " + path), m_strFileName(path) {}
  std::string m_strFileName;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Writes a temporary file beside path, flushes it to disk and renames it over path, so
// a failed save leaves the previous file as it was.
void SafeSaveFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::string& path);
