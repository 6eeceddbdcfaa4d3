// The fixture song, and a way to write it for a run of the program:
//   QVX_FIXTURE_SONG=song.gxw [QVX_FIXTURE_BARS=50 QVX_FIXTURE_TRACKS=6] test_views --gtest_filter=SongFixture.*
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/bar_info.h"
#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/symbols/symbol.h"
#include "platform/core/profile.h"
#include "views/song_fixture_support.h"

namespace {
// An unset or empty variable gives the fallback; text that does not start with a number gives 0,
// as atoi does.
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}
}  // namespace

// Reads the saved file into a second document, so the checks see what the file carried and not
// what the first one still holds in memory.
TEST(SongFixture, SavesAndReadsBackWithItsBarsTracksAndSymbols) {
  QTemporaryDir dir;
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  CQVX20Doc doc;
  BuildFixtureSong(doc, EnvInt("QVX_FIXTURE_BARS", 16), EnvInt("QVX_FIXTURE_TRACKS", 3));
  const char* out = std::getenv("QVX_FIXTURE_SONG");
  // A path from the environment lies outside the temporary directory, so that song stays after the
  // run; the default one is deleted with dir.
  const std::string path = out && *out ? out : dir.filePath("song.gxw").toStdString();
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  CQVX20Doc back;
  ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
  EXPECT_EQ(back.GetTrackCount(), doc.GetTrackCount());
  EXPECT_EQ(back.GetBarCount(), doc.GetBarCount());
  // The one symbol is the text that the builder puts over every fourth bar, starting with bar 0.
  EXPECT_EQ(back.GetBarAt(0)->GetSymbols().GetCount(), 1);
  // Track 0 has the melody whatever the counts, and its second eighth is the one given a bend.
  const CEvent2* second = back.GetVoiceEvents(0, 0)->at(1).get();
  EXPECT_TRUE(second->GetNoteAt(0)->HasBend());
  SetProfilePath("");
}

namespace {
// Every entry starts with its own space, so an empty list adds nothing to the line it is appended
// to.
std::string Symbols(const CSymbolList& list) {
  std::string out;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CQVXSymbol* s = list.GetAt(i);
    const CPoint p = s->GetPosition(FALSE);
    out += " [" + std::string(s->GetRuntimeClassName()) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
  }
  return out;
}
}  // namespace

// Lists a song's bars, events, notes and symbols, one per line, for comparing two songs:
//   QVX_DESCRIBE_SONG=song.gxw test_views --gtest_filter=SongFixture.Describe*
TEST(SongFixture, DescribesTheSongNamedByTheEnvironment) {
  // Without a path the test is skipped, not failed, so a plain run of all tests passes it by.
  const char* path = std::getenv("QVX_DESCRIBE_SONG");
  if (!path || !*path) GTEST_SKIP() << "QVX_DESCRIBE_SONG not set";
  QTemporaryDir dir;
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  std::string out;
  for (int b = 0; b < doc.GetBarCount(); ++b) {
    const CBarInfo2* bar = doc.GetBarAt(b);
    out += "bar " + std::to_string(b) + " " + std::to_string(bar->GetStartTick()) + "-" +
           std::to_string(bar->GetEndTick()) + " width " + std::to_string(bar->GetWidth()) + Symbols(bar->GetSymbols()) + "\n";
  }
  for (int t = 0; t < doc.GetTrackCount(); ++t)
    for (int v = 0; v < 2; ++v)
      if (const CEventList* list = doc.GetVoiceEvents(t, v))
        for (const auto& e : *list) {
          out += "track " + std::to_string(t) + " voice " + std::to_string(v) + " tick " + std::to_string(e->GetStartTick()) +
                 " length " + std::to_string(e->GetDuration()) + (e->IsRest() ? " rest" : "") + Symbols(e->GetSymbols());
          // The rest check sits in the loop condition, so a rest's line ends after its symbols,
          // with no strings or frets.
          for (int i = 0; !e->IsRest() && i < e->GetNoteCount(); ++i) {
            const CNote2* n = e->GetNoteAt(i);
            out += " | string " + std::to_string(n->GetString()) + " fret " + std::to_string(n->GetFret()) + Symbols(n->GetSymbols());
          }
          out += "\n";
        }
  // Beyond opening the file nothing is checked: the printed text is the result. It goes through
  // "%s" so that a percent sign in it is not taken as a format.
  std::printf("%s", out.c_str());
  SetProfilePath("");
}
