#pragma once
// Registration of the music font "Veskar Special" with the application.
#include <string>

namespace qvx {

// Registers the regular and bold music font files with the application's font database
// (needs the Qt application object). Looks in the "fonts" folder beside the program, then
// beside the program, then in the build tree. Returns true when the face is available;
// later calls only report.
bool LoadMusicFont();

// Makes Qt's own font matching (widgets, dialog templates) use the same stand-ins for the
// faces the program names as drawing does. LoadMusicFont calls it.
void InstallFontSubstitutions();

// The folder the font files were loaded from (empty before a successful load).
std::string MusicFontDirectory();

}  // namespace qvx
