/*
 * Opens a compiled help file, matches the paths pages use to the stored names, and copies out
 * whole objects. Open lets CChmDirectory check the file before chm_open sees it, and a non-null
 * m_file tells the other methods that both succeeded. Read goes through Resolve for the stored
 * spelling, then ReadObject takes the position from the checked directory and leaves only the
 * fetching to chmlib. DefaultTopic calls ReadObject directly, because Resolve refuses names
 * starting with '#'.
 */
#include "platform/web/chm_file.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {
bool IsOwnObject(const std::string& path) {
  // Directories end in '/'; '#' and '$' start the file's own records, "::" its storage.
  if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
  return path[1] != '#' && path[1] != '$';
}
}  // namespace

CChmFile::CChmFile() = default;

CChmFile::~CChmFile() { Close(); }

bool CChmFile::Open(const std::string& path) {
  Close();
  std::error_code error;
  // Leaves m_damaged false: a missing path or a folder is not a damaged file.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  if (!m_directory.Load(path)) {
    m_damaged = true;
    return false;
  }
  m_file = chm_open(path.c_str());
  m_damaged = m_file == nullptr;
  return m_file != nullptr;
}

void CChmFile::Close() {
  if (m_file) chm_close(m_file);
  m_file = nullptr;
  m_directory = CChmDirectory();
  m_damaged = false;
}

// For example "a\..\..\b//c.htm" becomes "/b/c.htm": the second ".." finds nothing to remove. A
// trailing slash is lost, so "/dir/" gives "/dir".
std::string CChmFile::NormalizePath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\') flush();
    else part += c;
  }
  flush();
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string CChmFile::Resolve(std::string_view path) const {
  if (!m_file) return {};
  std::string wanted = NormalizePath(path);
  // The file's own records ("#SYSTEM", "$OBJINST", ...) are not topics.
  if (wanted.size() > CHM_MAX_PATHLEN || wanted.size() < 2 || wanted[1] == '#' || wanted[1] == '$') return {};
  if (m_directory.Find(wanted)) return wanted;
  // The match may be one of the file's own records or empty; IsOwnObject turns down both.
  std::string stored = m_directory.FindIgnoringCase(wanted);
  return IsOwnObject(stored) ? stored : std::string();
}

bool CChmFile::Contains(std::string_view path) const { return !Resolve(path).empty(); }

bool CChmFile::ReadObject(const std::string& name, std::string& out) const {
  // The directory read at opening names the object: chmlib's own look-up is not used.
  const ChmEntry* entry = m_file ? m_directory.Find(name) : nullptr;
  // The length limit on name leaves room in ui.path for the terminating null copied below.
  if (!entry || entry->length > kMaxObjectSize || name.size() > CHM_MAX_PATHLEN) return false;
  if (entry->section != CHM_UNCOMPRESSED && entry->section != CHM_COMPRESSED) return false;
  chmUnitInfo ui{};
  ui.start = entry->offset;
  ui.length = entry->length;
  ui.space = static_cast<int>(entry->section);
  std::memcpy(ui.path, name.c_str(), name.size() + 1);
  // Filled apart from out, so a failed or short read leaves the caller's string as it was.
  std::string data(static_cast<std::size_t>(ui.length), '\0');
  if (ui.length > 0) {
    LONGINT64 got = chm_retrieve_object(m_file, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                        static_cast<LONGINT64>(ui.length));
    if (got != static_cast<LONGINT64>(ui.length)) return false;
  }
  out = std::move(data);
  return true;
}

bool CChmFile::Read(std::string_view path, std::string& out) const {
  std::string name = Resolve(path);
  return !name.empty() && ReadObject(name, out);
}

std::vector<std::string> CChmFile::Files() const {
  std::vector<std::string> names;
  if (!m_file) return names;
  for (const auto& [name, entry] : m_directory.Entries())
    if (IsOwnObject(name)) names.push_back(name);
  return names;
}

std::string CChmFile::DefaultTopic() const {
  std::string system;
  if (!ReadObject("/#SYSTEM", system)) return {};
  // A 4-byte version, then records of (u16 code, u16 length, data).
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(system[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(system[at + 1])) << 8;
  };
  std::size_t at = 4;
  while (at + 4 <= system.size()) {
    unsigned code = u16(at), length = u16(at + 2);
    at += 4;
    // The loop condition keeps at within the data, so the subtraction cannot wrap. A record at 4
    // with length 10 has its data at 8 to 17, and the next record starts at 18.
    if (length > system.size() - at) return {};
    if (code == 2) {
      std::string topic = system.substr(at, length);
      topic = topic.substr(0, topic.find('\0'));
      return topic.empty() ? std::string() : NormalizePath(topic);
    }
    at += length;
  }
  return {};
}
