// Renders a small song through the track and event drawings into an image: two bars in
// D major with chords, a beamed run, a tie across the barline and rests of every value,
// on the notation and tablature staffs and in the piano-roll and velocity lanes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "model/bar_geometry.h"
#include "model/symbols/slur_symbol.h"
#include "model/theory/key_signature.h"
#include "model/track_support.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"

namespace {
constexpr int kDpi = 200;
constexpr int kBarX = 560;
constexpr int kNotationY = -700, kTabY = -1800, kRollY = -3000, kVelocityY = -4300, kVelocityHeight = -500;

void BuildSong(TrackSong& song, CKeySignature& key) {
  key.SetKeyBySharps(2, CKeySignature::kMajor);
  key.SetStartBar(0);
  for (auto& b : song.bars) b->SetKeySignature(&key);
  song.key = &key;
  song.bars[1]->ShowTimeSignature(FALSE);
  song.bars[1]->SetBarlines(static_cast<std::uint32_t>(BarlineKind::Final) << 4);
  CTabTrack& t = song.track;
  CStaffWord notation = t.GetNotationStaff();
  notation.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  t.SetNotationStaff(notation);
  t.SetHideRests(1, 0);
  t.SetFretTextHalfHeight(90);

  // Voice 1: a D chord, a run of eighths, an A chord tied over the barline, then rests.
  song.AddNotes(0, 0, 120, {{0, 66}, {1, 62}, {2, 57}, {3, 50}});
  const int run[4][2] = {{2, 57}, {1, 59}, {1, 61}, {1, 62}};
  for (int i = 0; i < 4; ++i) song.AddNotes(0, 120 + 60 * i, 60, {{run[i][0], run[i][1]}});
  const std::vector<std::pair<int, int>> a = {{0, 64}, {1, 61}, {2, 57}, {3, 52}};
  song.AddNotes(0, 360, 120, a);
  song.AddNotes(0, 480, 120, a);
  song.AddRest(0, 600, 60);
  song.AddRest(0, 660, 30);
  song.AddRest(0, 690, 15);
  song.AddRest(0, 705, 15);
  song.AddRest(0, 720, 240);
  // Voice 2: a whole rest, then a quarter rest, a bass half note and a quarter rest.
  song.AddRest(1, 0, 480)->SetRestPosition(40);
  song.AddRest(1, 480, 120)->SetRestPosition(50);
  song.AddNotes(1, 600, 240, {{4, 45}});
  song.AddRest(1, 840, 120)->SetRestPosition(50);

  for (int bar = 0; bar < 2; ++bar)
    for (int v = 0; v < 2; ++v) t.AutoBeam(bar, v);
  // The tie, with a tie mark on each tied note of the tablature.
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(t.ToggleSlur(0, 5, s), 1);
    auto mark = std::make_unique<CQVXSlur>();
    mark->SetSize(CSize(140, 2));
    mark->SetPosition(10, -1, FALSE);
    t.GetEvent(0, 5)->FindNoteOnString(s)->AddSymbol(std::move(mark));
  }
}
}  // namespace

TEST(TrackRender, SmallSong) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  TrackSong song({{4, 4}, {4, 4}});
  CKeySignature key;
  BuildSong(song, key);

  const int widthTwips = kBarX + 2 * 3200 + 300, heightTwips = 5000;
  QImage img(widthTwips * kDpi / 1440, heightTwips * kDpi / 1440, QImage::Format_RGB32);
  img.fill(Qt::white);
  CImageDC dc(&img);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(kDpi, kDpi);
  dc.SetWindowOrg(0, 200);

  // What the score view puts before the first bar: the clef.
  LOGFONT clefLog = GetMusicLogFont();
  clefLog.lfHeight = -1000;
  CFont clefFont;
  clefFont.CreateFontIndirect(&clefLog);
  CFont* old = dc.SelectObject(&clefFont);
  dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  dc.TextOut(100, kNotationY - 480, std::string(1, static_cast<char>(0xB2)));
  dc.SelectObject(old);

  // The fret numbers' font.
  LOGFONT fretLog;
  fretLog.lfHeight = -180;
  fretLog.SetFaceName("Arial");
  CFont fretFont;
  fretFont.CreateFontIndirect(&fretLog);
  dc.SelectObject(&fretFont);
  dc.SetBkMode(TRANSPARENT);

  int x = kBarX;
  for (int bar = 0; bar < 2; ++bar) {
    dc.SelectStockObject(BLACK_BRUSH);  // the staffs' beams fill with the caller's brush
    song.track.DrawNotationBar(bar, &dc, x, kNotationY, 0, 1.0f, TRUE);
    song.track.DrawTabBar(bar, &dc, x, kTabY, TRUE, 1.0f, TRUE);
    dc.SelectStockObject(WHITE_BRUSH);  // voice 1's piano-roll cells too
    song.track.DrawPianoRollLane(bar, &dc, x, kRollY, 1.0f);
    song.track.DrawVelocityLane(bar, &dc, x, kVelocityY, kVelocityHeight, 1.0f);
    const CBarGeometry g = CBarGeometry::Of(*song.bars[static_cast<std::size_t>(bar)], bar, x, kTabY, 1.0f, TRUE,
                                            nullptr, true);
    x = g.right;
  }
  dc.SelectObject(old);

  const QString path = QDir::current().filePath("track-bars.png");
  ASSERT_TRUE(img.save(path));
  std::printf("rendered song: %s\n", path.toStdString().c_str());
}
