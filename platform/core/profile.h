#pragma once
// The per-user profile: (section, key) values in an INI file under the user's config
// folder ("Veskar Music/QVX20.ini"); QVX20_PROFILE names another file (tests use it).
// Values are 8-bit text; reads are cheap.
#include <string>
#include <string_view>

#include "platform/core/bytestring.h"

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
CString GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue = {});
bool WriteProfileInt(std::string_view section, std::string_view key, int value);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
// A path kept in the profile: the system's bytes, stored as they are (not 8-bit text).
std::string GetProfileFileName(std::string_view section, std::string_view key, std::string_view defaultPath = {});
bool WriteProfileFileName(std::string_view section, std::string_view key, std::string_view path);
// Removes one key.
bool DeleteProfileKey(std::string_view section, std::string_view key);

// The file in use.
std::string GetProfilePath();
// Switches to another file (empty: back to the default one); for tests.
void SetProfilePath(const std::string& path);
