/*
 * Turns the header and directory of a compiled help file into a map from object names to
 * positions, checking offsets, chunk numbers and stored objects against the sizes they must fit.
 * Load and Parse differ only in the Reader they hand to Read, which works in a fixed order:
 * header, ParseDirectory, CheckCompression, then the lower-case name index. Each step relies on
 * bounds the one before it proved, so the order matters. Both look-ups answer from the maps the
 * last Read filled.
 */
#include "platform/web/chm_directory.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace {
// The file header ("ITSF"), the directory header ("ITSP") and its chunks: listing chunks
// ("PMGL") chained by their next-chunk numbers, index chunks ("PMGI") above them.
constexpr std::size_t kFileHeaderV2 = 0x58, kFileHeaderV3 = 0x60;
// ParseDirectory reads fixed fields up to offset 0x30 before it tests the directory's length, so
// Read refuses a directory shorter than this.
constexpr std::size_t kDirHeader = 0x54;
constexpr std::size_t kListingHeader = 0x14, kIndexHeader = 0x08;
constexpr std::size_t kMaxPath = 512;  // chmlib's longest name
constexpr const char* kControlData = "::DataSpace/Storage/MSCompressed/ControlData";
constexpr const char* kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
constexpr const char* kContent = "::DataSpace/Storage/MSCompressed/Content";

// Little-endian on any machine: bytes 78 56 34 12 give 0x12345678. The caller must know that at +
// 4 lies within b, since operator[] does not check.
std::uint32_t U32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint64_t U64(std::string_view b, std::size_t at) {
  return U32(b, at) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
}

// a + b <= limit without overflow.
bool Within(std::uint64_t a, std::uint64_t b, std::uint64_t limit) { return a <= limit && b <= limit - a; }

// The directory's numbers: seven bits a byte, high bit set while more follow.
bool ReadEncoded(std::string_view b, std::size_t& at, std::size_t end, std::uint64_t& value) {
  value = 0;
  // The most significant group comes first: 0x81 0x00 gives (1 << 7) | 0 = 128. Nine bytes carry
  // 63 bits, so the value cannot overflow; a ninth byte with its high bit still set makes the
  // number invalid.
  for (int n = 0; n < 9; ++n) {
    if (at >= end) return false;
    const unsigned char c = static_cast<unsigned char>(b[at++]);
    value = (value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

bool CChmDirectory::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  Reader read = [&](std::uint64_t at, std::size_t n, std::string& out) {
    if (!Within(at, n, static_cast<std::uint64_t>(size))) return false;
    out.assign(n, '\0');
    // A failed read leaves the stream's error bits set, and later reads would fail because of
    // them.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(n)));
  };
  return Read(read, static_cast<std::uint64_t>(size));
}

bool CChmDirectory::Parse(std::string_view bytes) {
  Reader read = [&](std::uint64_t at, std::size_t n, std::string& out) {
    if (!Within(at, n, bytes.size())) return false;
    out.assign(bytes.substr(static_cast<std::size_t>(at), n));
    return true;
  };
  return Read(read, bytes.size());
}

bool CChmDirectory::Read(const Reader& read, std::uint64_t fileSize) {
  m_entries.clear();
  m_lowerNames.clear();
  std::string head;
  // The version is not known yet, so the shorter header is read first; the second read takes 0x60
  // bytes for version 3, to reach its field at 0x58.
  if (!read(0, kFileHeaderV2, head) || head.compare(0, 4, "ITSF") != 0) return false;
  const std::uint32_t version = U32(head, 4);
  if (version != 2 && version != 3) return false;
  const std::size_t headerSize = version == 3 ? kFileHeaderV3 : kFileHeaderV2;
  if (U32(head, 8) < headerSize || !read(0, headerSize, head)) return false;
  const std::uint64_t section0 = U64(head, 0x38), section0Length = U64(head, 0x40);
  const std::uint64_t dirOffset = U64(head, 0x48), dirLength = U64(head, 0x50);
  if (!Within(section0, section0Length, fileSize) || !Within(dirOffset, dirLength, fileSize) || dirLength < kDirHeader)
    return false;
  // A version 2 header has no data offset; its content starts where the directory ends. The range
  // test above keeps this sum from overflowing.
  m_dataOffset = version == 3 ? U64(head, 0x58) : dirOffset + dirLength;
  if (m_dataOffset > fileSize) return false;
  std::string dir;
  if (!read(dirOffset, static_cast<std::size_t>(dirLength), dir) || !ParseDirectory(dir)) return false;
  if (!CheckCompression(read, fileSize)) {
    m_entries.clear();
    return false;
  }
  // Names that differ only in case share a key, and emplace keeps the first in byte order: with
  // both "/A.htm" and "/a.htm" stored, the look-up yields "/A.htm".
  for (const auto& [name, entry] : m_entries) m_lowerNames.emplace(Lower(name), name);
  return true;
}

bool CChmDirectory::ParseDirectory(std::string_view dir) {
  if (dir.compare(0, 4, "ITSP") != 0) return false;
  const std::uint32_t headerLength = U32(dir, 0x08), chunkSize = U32(dir, 0x10);
  const std::int32_t indexRoot = static_cast<std::int32_t>(U32(dir, 0x1C));
  const std::uint32_t firstListing = U32(dir, 0x20), chunkCount = U32(dir, 0x2C);
  if (headerLength < kDirHeader || headerLength > dir.size()) return false;
  if (chunkSize < kListingHeader + 1 || chunkSize > kMaxChunkSize) return false;
  // Multiplied in 64 bits, since 0x10000 chunks of 0x10000 bytes would wrap to 0 in 32 and pass.
  // After this test each number below chunkCount names a whole chunk.
  if (chunkCount == 0 || static_cast<std::uint64_t>(chunkCount) * chunkSize > dir.size() - headerLength) return false;
  if (firstListing >= chunkCount || indexRoot < -1 || indexRoot >= static_cast<std::int64_t>(chunkCount)) return false;
  auto chunk = [&](std::uint32_t i) { return dir.substr(headerLength + static_cast<std::size_t>(i) * chunkSize, chunkSize); };

  // Every entry of a chunk, within its used part; false when one runs past it.
  auto entries = [&](std::string_view c, std::size_t from, auto&& each) {
    const std::uint32_t free = U32(c, 4);
    // from is at most 0x14 and chunkSize at least 0x15, so the subtraction cannot wrap. In a
    // 4096-byte chunk with 100 bytes free, the entries end at 3996.
    if (free > chunkSize - from) return false;
    const std::size_t end = chunkSize - free;
    std::size_t at = from;
    while (at < end) {
      std::uint64_t length = 0;
      if (!ReadEncoded(c, at, end, length) || length == 0 || length > kMaxPath || length > end - at) return false;
      std::string name(c.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
      // The callback gets at by reference and must move it past the numbers that follow the name,
      // three in a listing and one in an index, because the next name starts there.
      if (!each(std::move(name), at, end)) return false;
    }
    return true;
  };
  auto listing = [&](std::string_view c) {
    if (c.compare(0, 4, "PMGL") != 0) return false;
    return entries(c, kListingHeader, [&](std::string name, std::size_t& at, std::size_t end) {
      ChmEntry e;
      if (!ReadEncoded(c, at, end, e.section) || !ReadEncoded(c, at, end, e.offset) || !ReadEncoded(c, at, end, e.length))
        return false;
      // A listing chunk can be reached through the index and again through the chain; emplace
      // leaves an existing name alone, so the first record stays.
      m_entries.emplace(std::move(name), e);
      return true;
    });
  };

  // The index chunks, from the root down: each chunk is reached once, or the file is damaged.
  std::vector<bool> seen(chunkCount, false);
  if (indexRoot >= 0) {
    // A pending list instead of recursion keeps a deep index off the call stack. Chunks are marked
    // when pushed, so the loop runs at most chunkCount times.
    std::vector<std::uint32_t> pending{static_cast<std::uint32_t>(indexRoot)};
    seen[static_cast<std::size_t>(indexRoot)] = true;
    while (!pending.empty()) {
      const std::string_view c = chunk(pending.back());
      pending.pop_back();
      if (c.compare(0, 4, "PMGL") == 0) {
        if (!listing(c)) return false;
        continue;
      }
      if (c.compare(0, 4, "PMGI") != 0) return false;
      const bool ok = entries(c, kIndexHeader, [&](std::string, std::size_t& at, std::size_t end) {
        std::uint64_t child = 0;
        // The range test must come before seen[child]. A child already marked means a cycle or a
        // second parent, and both are refused.
        if (!ReadEncoded(c, at, end, child) || child >= chunkCount || seen[static_cast<std::size_t>(child)]) return false;
        seen[static_cast<std::size_t>(child)] = true;
        pending.push_back(static_cast<std::uint32_t>(child));
        return true;
      });
      if (!ok) return false;
    }
  }
  // The listing chunks in their chain, each once.
  std::vector<bool> listed(chunkCount, false);
  // The chain has marks of its own, since the index walk may have seen the same chunks. 64 bits
  // hold both an unsigned first number and the -1 that ends the chain, stored as 0xFFFFFFFF.
  std::int64_t next = firstListing;
  while (next != -1) {
    if (next < 0 || next >= static_cast<std::int64_t>(chunkCount) || listed[static_cast<std::size_t>(next)]) return false;
    listed[static_cast<std::size_t>(next)] = true;
    const std::string_view c = chunk(static_cast<std::uint32_t>(next));
    if (!listing(c)) return false;
    next = static_cast<std::int32_t>(U32(c, 0x10));
  }
  return true;
}

bool CChmDirectory::CheckCompression(const Reader& read, std::uint64_t fileSize) const {
  // Stored objects lie inside the file.
  for (const auto& [name, e] : m_entries)
    if (e.section == 0 && (!Within(m_dataOffset, e.offset, fileSize) || !Within(m_dataOffset + e.offset, e.length, fileSize)))
      return false;
  const ChmEntry* control = Find(kControlData);
  const ChmEntry* reset = Find(kResetTable);
  const ChmEntry* content = Find(kContent);
  if (!control && !reset && !content) return true;  // nothing compressed
  // All three must be stored: the loop above checked only section 0 entries against the file, and
  // the sums below rely on that to stay in range.
  if (!control || !reset || !content || control->section || reset->section || content->section) return false;
  std::string c, r;
  if (control->length < 0x1C || reset->length < 0x28) return false;
  if (!read(m_dataOffset + control->offset, 0x1C, c) || !read(m_dataOffset + reset->offset, 0x28, r)) return false;
  if (c.compare(4, 4, "LZXC") != 0) return false;
  // In 32 bits, as chmlib computes them.
  std::uint32_t resetInterval = U32(c, 0x0C), windowSize = U32(c, 0x10);
  const std::uint32_t windowsPerReset = U32(c, 0x14);
  // Version 2 counts in units of 0x8000: a window of 2 and an interval of 2 become 65536 each,
  // which is two half-windows per reset. A window that wraps to 0 fails the minimum below.
  if (U32(c, 0x08) == 2) {
    resetInterval *= 0x8000u;
    windowSize *= 0x8000u;
  }
  // A window of 32 KB to 2 MB, resets on whole half-windows.
  if (windowSize < (1u << 15) || windowSize > (1u << 21) || (windowSize & (windowSize - 1)) != 0) return false;
  if (resetInterval == 0 || resetInterval % (windowSize / 2) != 0) return false;
  // chmlib divides block numbers by the blocks from one reset to the next.
  if (resetInterval / (windowSize / 2) * windowsPerReset == 0) return false;
  const std::uint32_t blockCount = U32(r, 0x04), tableOffset = U32(r, 0x0C);
  const std::uint64_t compressed = U64(r, 0x18), blockLength = U64(r, 0x20);
  if (blockLength == 0 || blockLength > kMaxBlockLength) return false;
  // The table takes eight bytes a block: 100 blocks with the table at 0x28 need 840 bytes of the
  // object.
  if (!Within(tableOffset, static_cast<std::uint64_t>(blockCount) * 8, reset->length)) return false;
  return compressed <= content->length;
}

// The pointer leads into m_entries, so it must not be kept across another Read, which clears the
// map.
const ChmEntry* CChmDirectory::Find(const std::string& name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : &it->second;
}

std::string CChmDirectory::FindIgnoringCase(const std::string& name) const {
  auto it = m_lowerNames.find(Lower(name));
  return it == m_lowerNames.end() ? std::string() : it->second;
}
