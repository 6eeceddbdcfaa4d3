#pragma once
// Where the program finds the data files it ships (tips, tunings, instrument names, the
// standard chord library, help and lesson files). Paths are the file system's own (UTF-8).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {
// The folders searched, in order: the executable's folder, the installed data folder
// (<prefix>/share/qvx20 for <prefix>/bin/QVX20), and the source tree's res/ when the
// executable runs from its build tree. Each ends in '/'.
std::vector<std::string> DataFolders();
// Replaces the folders (tests); an empty optional goes back to the program's own.
void OverrideDataFolders(std::optional<std::vector<std::string>> folders);
// The path of the first folder's copy of name (which may hold subfolders, "help/x.chm"),
// or "" when no folder has it.
std::string FindDataFile(std::string_view name);
}  // namespace qvx
