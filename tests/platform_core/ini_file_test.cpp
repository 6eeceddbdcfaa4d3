/*
 * Pins down CIniFile's lookup rules using text handed over in memory, so the parsing test needs no
 * file on disk. One irregular text serves a table of lookups, then two length checks; a second
 * test covers an object with nothing loaded.
 */
#include <gtest/gtest.h>

#include "platform/core/ini_file.h"

TEST(IniFile, ReadsLikeTheSystemProfileCall) {
  CIniFile ini;
  ini.LoadText(
      "; comment\r\n"
      "junk line\r\n"
      "key=before any section\r\n"
      "[General Midi]\r\n"
      "0=Acoustic Grand Piano\r\n"
      "  1 =   Bright Piano   \r\n"
      "2=\"Quoted\"\r\n"
      "3\r\n"
      "4=\r\n"
      "5=" + std::string(300, 'x') + "\r\n"
      "0=second value of a key\n"
      "[other]\n"
      "6=elsewhere\n"
      "[GENERAL MIDI]\n"
      "7=in a repeated section");
  // "(default)" can't be mistaken for a stored value, so key 4, present but empty, gives "" while
  // the absent key 6 gives the default.
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"General Midi", "0", "Acoustic Grand Piano"},  // the first value of a key counts
      {"general midi", "1", "Bright Piano"},          // names without case, values trimmed
      {"General Midi", "2", "Quoted"},
      {"General Midi", "3", "(default)"},             // a line without "=" is no key
      {"General Midi", "4", ""},
      {"General Midi", "6", "(default)"},
      {"General Midi", "7", "in a repeated section"},
      {"Other", "6", "elsewhere"},
      {"General Midi", "key", "(default)"},
      {"missing", "0", "(default)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.GetString(c.section, c.key, "(default)"), c.expected) << c.key;
  // Key 5 holds 300 characters: without a limit argument 255 come back, with 10 only ten.
  EXPECT_EQ(ini.GetString("General Midi", "5"), std::string(255, 'x'));
  EXPECT_EQ(ini.GetString("General Midi", "5", "", 10), std::string(10, 'x'));
}

TEST(IniFile, MissingOrEmptyFilesGiveTheDefault) {
  CIniFile ini;
  EXPECT_FALSE(ini.Load("/nonexistent/General.ins"));
  EXPECT_EQ(ini.GetString("General Midi", "0"), "");
  ini.LoadText("");
  EXPECT_EQ(ini.GetString("General Midi", "0", "d"), "d");
}
