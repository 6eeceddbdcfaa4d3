#pragma once
// The directory of a compiled help file, read and checked before chmlib sees the file: the
// header's offsets and lengths against the file's size, the directory's chunks walked once
// each (a visited set, at most as many as the directory holds), index chunks that do not
// form a tree refused, and the compression records within the bounds chmlib can decode.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct ChmEntry {
  std::uint64_t section = 0;  // 0 stored, 1 compressed
  std::uint64_t offset = 0;   // within its section
  std::uint64_t length = 0;
};

class CChmDirectory {
public:
  // A chunk no larger than this, and no more chunks than fit the directory.
  static constexpr std::uint32_t kMaxChunkSize = 1u << 16;
  // A compressed block no larger than this (chmlib keeps several in memory).
  static constexpr std::uint64_t kMaxBlockLength = 1u << 20;

  // Reads n bytes at an offset of the file into out; false past its end.
  using Reader = std::function<bool(std::uint64_t at, std::size_t n, std::string& out)>;

  // Reads the file's header and directory; false when it is missing or damaged.
  bool Load(const std::string& path);
  // The same for a file's bytes.
  bool Parse(std::string_view bytes);
  bool Read(const Reader& read, std::uint64_t fileSize);

  // The entry stored under exactly this name, or null.
  const ChmEntry* Find(const std::string& name) const;
  // The stored spelling of a name that matches case-insensitively, or "".
  std::string FindIgnoringCase(const std::string& name) const;
  const std::map<std::string, ChmEntry>& Entries() const { return m_entries; }

private:
  bool ParseDirectory(std::string_view dir);
  bool CheckCompression(const Reader& read, std::uint64_t fileSize) const;
  std::uint64_t m_dataOffset = 0;
  std::map<std::string, ChmEntry> m_entries;
  std::map<std::string, std::string> m_lowerNames;
};
