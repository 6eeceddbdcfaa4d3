// The fixture song, and a way to write it for a run of the program:
//   QVX_FIXTURE_SONG=song.gxw [QVX_FIXTURE_BARS=50 QVX_FIXTURE_TRACKS=6] test_views --gtest_filter=SongFixture.*
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "model/document.h"
#include "model/note.h"
#include "platform/core/profile.h"
#include "views/song_fixture_support.h"

namespace {
int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}
}  // namespace

TEST(SongFixture, SavesAndReadsBackWithItsBarsTracksAndSymbols) {
  QTemporaryDir dir;
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  CQVX20Doc doc;
  BuildFixtureSong(doc, EnvInt("QVX_FIXTURE_BARS", 16), EnvInt("QVX_FIXTURE_TRACKS", 3));
  const char* out = std::getenv("QVX_FIXTURE_SONG");
  const std::string path = out && *out ? out : dir.filePath("song.gxw").toStdString();
  ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  CQVX20Doc back;
  ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
  EXPECT_EQ(back.GetTrackCount(), doc.GetTrackCount());
  EXPECT_EQ(back.GetBarCount(), doc.GetBarCount());
  EXPECT_EQ(back.GetBarAt(0)->GetSymbols().GetCount(), 1);
  const CEvent2* second = back.GetVoiceEvents(0, 0)->at(1).get();
  EXPECT_TRUE(second->GetNoteAt(0)->HasBend());
  SetProfilePath("");
}
