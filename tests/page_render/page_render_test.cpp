// Renders every page of a song to PNG and PDF: a three-track song made here, a new song
// document, and the song file that QVX_RENDER_SONG names (skipped without it). The files go
// to the folder named by QVX_PAGE_RENDER_DIR, or the current folder:
//   QVX_RENDER_SONG=song.gxw QVX_PAGE_RENDER_DIR=out test_page_render
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "model/document.h"
#include "model/layout_song_support.h"
#include "model/symbols/text_symbol.h"
#include "page_render/page_render_support.h"
#include "platform/core/profile.h"
#include "platform/gdi/music_font.h"

namespace {
constexpr int kDpi = 150;
constexpr int kBars = 16;
constexpr int kTrackHeight = -2050;
constexpr int kNotationOffset = -350, kTabOffset = -1050, kFretHalfHeight = 100;

void ShowBothStaves(CTabTrack& t) {
  CStaffWord n = t.GetNotationStaff();
  n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  n.SetOffset(kNotationOffset);
  t.SetNotationStaff(n);
  CStaffWord tab = t.GetTabStaff();
  tab.SetOffset(kTabOffset);
  t.SetTabStaff(tab);
  t.SetHeight(kTrackHeight);
  t.SetFretTextHalfHeight(kFretHalfHeight);
}

// A melody in eighths, quarter-note chords and a bass line in halves, in G major.
void BuildSong(LayoutSong& song) {
  song.SetKey(0, 1);
  for (auto& t : song.tracks) ShowBothStaves(*t);
  // (string, MIDI note) of each eighth, four bars round.
  const int melody[4][8][2] = {
      {{0, 67}, {0, 71}, {1, 62}, {0, 69}, {0, 67}, {1, 64}, {1, 62}, {2, 59}},
      {{0, 71}, {0, 72}, {0, 74}, {0, 72}, {0, 71}, {0, 69}, {0, 67}, {0, 66}},
      {{0, 69}, {0, 67}, {1, 64}, {1, 62}, {1, 60}, {1, 62}, {1, 64}, {0, 66}},
      {{0, 67}, {0, 66}, {0, 64}, {1, 62}, {0, 67}, {0, 71}, {0, 74}, {0, 76}},
  };
  const std::vector<std::pair<int, int>> chords[2] = {{{1, 59}, {2, 55}, {3, 50}}, {{1, 60}, {2, 57}, {3, 52}}};
  const int bass[4] = {43, 47, 48, 50};
  for (int bar = 0; bar < kBars; ++bar) {
    const std::uint32_t start = song.bars[static_cast<std::size_t>(bar)]->GetStartTick();
    for (int i = 0; i < 8; ++i) song.AddNotes(0, 0, start + 60u * i, 60, {{melody[bar % 4][i][0], melody[bar % 4][i][1]}});
    for (int q = 0; q < 4; ++q) song.AddNotes(1, 0, start + 120u * q, 120, chords[(bar + q / 2) % 2]);
    song.AddNotes(2, 0, start, 240, {{5, bass[bar % 4]}});
    if (bar % 2)
      song.AddRest(2, 0, start + 240, 240);
    else
      song.AddNotes(2, 0, start + 240, 240, {{4, bass[(bar + 1) % 4] + 7}});
  }
  for (auto& t : song.tracks)
    for (int bar = 0; bar < kBars; ++bar) t->AutoBeam(bar, 0);
  song.bars.back()->SetBarlines(static_cast<std::uint32_t>(BarlineKind::Final) << 4);
}

std::unique_ptr<CQVXText> Heading(const char* text, CRect box, float size, std::uint8_t align) {
  auto t = std::make_unique<CQVXText>();
  t->SetFont("Times New Roman", size, TRUE, FALSE, align);
  t->SetBoxSize(box.right, box.bottom);
  t->SetPosition(box.left, box.top, TRUE);
  t->SetText(text);
  return t;
}

std::string OutputDir() {
  const char* dir = std::getenv("QVX_PAGE_RENDER_DIR");
  return dir && *dir ? dir : QDir::currentPath().toStdString();
}

// Dark pixels in a band of the image, y as a share of its height.
int DarkPixels(const QImage& image, double from, double to) {
  int n = 0;
  for (int y = static_cast<int>(from * image.height()); y < static_cast<int>(to * image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++n;
  return n;
}
}  // namespace

TEST(PageRender, ThreeTrackSongToPngAndPdf) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  LayoutSong song(kBars, 3);
  BuildSong(song);
  song.Layout().EnsureLayout();
  // As a song does after its tracks change: staves as tall as the tracks, pages refilled.
  song.Layout().SetStaveHeights(3 * kTrackHeight);
  song.Layout().LayoutStavesAndPages(true, true);

  auto title = Heading("Three Guitars in G", CRect(0, 0, 10080, -640), 480, 2);
  auto author = Heading("QVX20 Ensemble", CRect(4320, -720, 5760, -300), 240, 1);
  auto notes = Heading("Moderato, let ring", CRect(0, -720, 5760, -300), 240, 0);
  PageRenderSource source;
  for (CQVXPage& p : song.pages)
    if (!p.GetStaves().empty()) source.pages.push_back(&p);
  source.headings = {title.get(), author.get(), notes.get()};
  source.pageSize = CSize(12240, -15840);
  source.margins = song.margins;
  ASSERT_EQ(source.pages.size(), 3u);  // 6 systems of 3 bars, two to a page

  const std::string stem = OutputDir() + "/three-track-song-page";
  const std::vector<std::string> pngs = RenderPagesToPng(source, stem, kDpi);
  ASSERT_EQ(pngs.size(), source.pages.size());
  const std::string pdf = OutputDir() + "/three-track-song.pdf";
  ASSERT_TRUE(RenderPagesToPdf(source, pdf));
  for (const auto& p : pngs) std::printf("rendered page: %s\n", p.c_str());
  std::printf("rendered pages: %s\n", pdf.c_str());

  // The title stands above the staves, and both systems of the first page are drawn.
  QImage first(QString::fromStdString(pngs[0]));
  ASSERT_FALSE(first.isNull());
  EXPECT_GT(DarkPixels(first, 1080.0 / 15840, 1720.0 / 15840), 200);
  EXPECT_GT(DarkPixels(first, 2160.0 / 15840, 8300.0 / 15840), 5000);
  EXPECT_GT(DarkPixels(first, 8300.0 / 15840, 14500.0 / 15840), 5000);
  QFile file(QString::fromStdString(pdf));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
}

namespace {
// A song document with the program's own profile out of the way.
class DocumentRender : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(qvx::LoadMusicFont());
    profile = std::filesystem::temp_directory_path() / ("qvx-render-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
  }
  void TearDown() override {
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  std::filesystem::path profile;
};
}  // namespace

TEST_F(DocumentRender, NewSongPages) {
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  while (doc.GetBarCount() < 7) doc.AppendMeasure(-1);
  doc.EnsureLayout();
  const PageRenderSource source = SourceOf(doc);
  ASSERT_EQ(source.pages.size(), 1u);
  ASSERT_EQ(source.headings.size(), 3u);
  const std::vector<std::string> pngs = RenderPagesToPng(source, OutputDir() + "/new-song-page", kDpi);
  ASSERT_EQ(pngs.size(), 1u);
  QImage page(QString::fromStdString(pngs[0]));
  EXPECT_GT(DarkPixels(page, 1080.0 / 15840, 1720.0 / 15840), 100);  // the title
  EXPECT_GT(DarkPixels(page, 2160.0 / 15840, 4500.0 / 15840), 1000);  // the first system
}

TEST_F(DocumentRender, SongFileNamedByTheEnvironment) {
  const char* path = std::getenv("QVX_RENDER_SONG");
  if (!path || !*path) GTEST_SKIP() << "QVX_RENDER_SONG names no song";
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path));
  doc.EnsureLayout();
  const PageRenderSource source = SourceOf(doc);
  const std::string stem = OutputDir() + "/" + std::filesystem::path(path).stem().string();
  const std::vector<std::string> pngs = RenderPagesToPng(source, stem + "-page", kDpi);
  EXPECT_EQ(pngs.size(), source.pages.size());
  EXPECT_TRUE(RenderPagesToPdf(source, stem + ".pdf"));
  for (const auto& p : pngs) std::printf("rendered page: %s\n", p.c_str());
}
