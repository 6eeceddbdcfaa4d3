#pragma once
// Registration of the program's file types with the desktop: a .desktop entry and
// shared-mime-info types written into the user's XDG data folder (never system folders).
#include <string>
#include <vector>

struct CShellFileType {
  std::string mimeType;                 // "application/x-qvx20-song"
  std::string comment;                  // "QVX20 Document"
  std::vector<std::string> extensions;  // without dots: "gxw"
};

// Writes <data>/applications/<desktopId>.desktop and <data>/mime/packages/<desktopId>.xml,
// where <data> is $XDG_DATA_HOME or ~/.local/share; the program path goes into Exec with
// the field code for files. Returns false when a file could not be written.
bool RegisterShellFileTypes(const std::string& desktopId, const std::string& appName, const std::string& programPath,
                            const std::vector<CShellFileType>& types);
// The folder used: $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataFolder();
