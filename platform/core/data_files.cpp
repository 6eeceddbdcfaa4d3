/*
 * Works out the ordered list of data folders and looks a name up in it. DataFolders returns the
 * override if one is set, else derives the folders from the running executable's path on each
 * call; FindDataFile stops at the first regular file. gMutex guards the override, and callers get
 * a copy of it.
 */
#include "platform/core/data_files.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace qvx {
namespace {
std::string WithSlash(const fs::path& p) {
  std::string s = p.string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::mutex gMutex;
std::optional<std::vector<std::string>> gOverride;

// Compares whole path parts, not characters: /b/build2 seen from /b/build is ../build2 and so
// counts as outside.
bool IsInside(const fs::path& p, const fs::path& folder) {
  auto rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}
}  // namespace

void OverrideDataFolders(std::optional<std::vector<std::string>> folders) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(folders);
}

std::vector<std::string> DataFolders() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return out;
  const fs::path dir = exe.parent_path();
  out.push_back(WithSlash(dir));
  out.push_back(WithSlash((dir.parent_path() / "share" / "qvx20").lexically_normal()));
#if defined(QVX_SOURCE_DIR) && defined(QVX_BINARY_DIR)
  const fs::path build = fs::weakly_canonical(QVX_BINARY_DIR, ec);
  if (!ec && IsInside(fs::weakly_canonical(exe, ec), build)) out.push_back(WithSlash(fs::path(QVX_SOURCE_DIR) / "res"));
#endif
  return out;
}

std::string FindDataFile(std::string_view name) {
  if (name.empty()) return {};
  for (const std::string& folder : DataFolders()) {
    std::error_code ec;
    const fs::path p = fs::path(folder) / fs::path(name);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}
}  // namespace qvx
