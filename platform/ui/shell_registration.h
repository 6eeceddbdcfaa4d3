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

// Writes <data>/applications/<desktopId>.desktop (open, and a Print action that passes /p),
// <data>/mime/packages/<desktopId>.xml and, when given, the icon as
// <data>/icons/hicolor/64x64/apps/<desktopId>.png, where <data> is $XDG_DATA_HOME or
// ~/.local/share. Returns false when a file could not be written.
bool RegisterShellFileTypes(const std::string& desktopId, const std::string& appName, const std::string& programPath,
                            const std::vector<CShellFileType>& types, const std::vector<unsigned char>& iconPng = {});
// The folder used: $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataFolder();
