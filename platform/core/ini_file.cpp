/*
 * Parses profile text into a map of sections, each a map of keys to values, and answers lookups
 * from it. Loading and lookup pass names through the same Fold, which is what makes them meet.
 * Each load first discards what was held before.
 */
#include "platform/core/ini_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
}  // namespace

std::string CIniFile::Fold(std::string_view s) {
  std::string out(Trim(s));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool CIniFile::Load(const std::string& path) {
  m_sections.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  LoadText(text.str());
  return true;
}

void CIniFile::LoadText(std::string_view text) {
  m_sections.clear();
  std::map<std::string, std::string>* section = nullptr;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    // Removes one line-end character; the '\n' of a "\r\n" pair then reads as an empty line and is
    // skipped.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      // For "[Main]" the bracket is at 5, so 4 characters are taken; without a ']' the rest of the
      // line is the name.
      std::string name = Fold(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      // A repeated section adds to the first one.
      section = &m_sections[name];
      continue;
    }
    std::size_t eq = line.find('=');
    if (!section || eq == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // The size check keeps a lone quote from counting as a pair. Blanks inside the quotes survive,
    // as trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // emplace does nothing for a key already there, so the first value wins.
    section->emplace(Fold(line.substr(0, eq)), std::string(value));
  }
}

CString CIniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                            std::size_t maxChars) const {
  std::string value(defaultValue);
  if (auto s = m_sections.find(Fold(section)); s != m_sections.end())
    if (auto k = s->second.find(Fold(key)); k != s->second.end()) value = k->second;
  // The limit applies to the default value too.
  if (value.size() > maxChars) value.resize(maxChars);
  return CString(value);
}
