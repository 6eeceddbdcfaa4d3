#include "platform/web/chm_file.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstring>

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsOwnObject(const char* path) {
  // Directories end in '/'; '#' and '$' start the file's own records, "::" its storage.
  std::size_t n = std::strlen(path);
  if (n < 2 || path[0] != '/' || path[n - 1] == '/') return false;
  return path[1] != '#' && path[1] != '$';
}

int Collect(chmFile*, chmUnitInfo* ui, void* context) {
  if (IsOwnObject(ui->path)) static_cast<std::vector<std::string>*>(context)->push_back(ui->path);
  return CHM_ENUMERATOR_CONTINUE;
}
}  // namespace

CChmFile::CChmFile() = default;

CChmFile::~CChmFile() { Close(); }

bool CChmFile::Open(const std::string& path) {
  Close();
  m_file = chm_open(path.c_str());
  return m_file != nullptr;
}

void CChmFile::Close() {
  if (m_file) chm_close(m_file);
  m_file = nullptr;
  m_lowerNames.reset();
}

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
  chmUnitInfo ui{};
  if (chm_resolve_object(m_file, wanted.c_str(), &ui) == CHM_RESOLVE_SUCCESS) return wanted;
  if (!m_lowerNames) {
    m_lowerNames = std::make_unique<std::map<std::string, std::string>>();
    for (const std::string& name : Files()) m_lowerNames->emplace(Lower(name), name);
  }
  auto it = m_lowerNames->find(Lower(wanted));
  return it == m_lowerNames->end() ? std::string() : it->second;
}

bool CChmFile::Contains(std::string_view path) const { return !Resolve(path).empty(); }

bool CChmFile::ReadObject(const std::string& name, std::string& out) const {
  chmUnitInfo ui{};
  if (!m_file || chm_resolve_object(m_file, name.c_str(), &ui) != CHM_RESOLVE_SUCCESS) return false;
  if (ui.length > kMaxObjectSize) return false;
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
  if (m_file) chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, Collect, &names);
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
