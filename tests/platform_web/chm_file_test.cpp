/*
 * Checks CChmFile on path normalizing, on reading topics and on refusing damaged files. Apart from
 * the path test, each test has the fixture compile a small help file with chmcmd first. The damage
 * tests take the bytes of that sound file, change or cut them, write them beside it under one name
 * and open the result. GetU32 and PutU32 let the directory test find and patch chosen header
 * fields.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "chm_fixture.h"
#include "platform/web/chm_file.h"

namespace {
class ChmFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(fixture.Build()) << "chmcmd (fp-utils) is needed"; }
  ChmFixture fixture;
};
}  // namespace

// The result starts with one slash, and '..' cannot climb above the root: "../../x.htm" loses both
// steps and gives "/x.htm". Backslashes count as slashes, and an empty path is the root.
TEST(ChmPath, NormalizedInsideTheRoot) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"StartPage.htm", "/StartPage.htm"},   {"/html/a.htm", "/html/a.htm"},
      {"\\html\\a.htm", "/html/a.htm"},     {"html/./b/../a.htm", "/html/a.htm"},
      {"../../x.htm", "/x.htm"},            {"//html//a.htm", "/html/a.htm"},
      {"", "/"},                            {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(CChmFile::NormalizePath(c.in), c.out) << c.in;
}

TEST_F(ChmFileTest, ReadsTopicsByExactCaseOrBackslashedNames) {
  CChmFile chm;
  ASSERT_TRUE(chm.Open(fixture.Path()));
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"/StartPage.htm", true},  {"startpage.HTM", true},    {"\\html\\page.htm", true},
      {"/HTML/PAGE.HTM", true},  {"/html/../style.css", true}, {"/missing.htm", false},
      {"/html", false},          {"/#SYSTEM", false},
  };
  // A folder such as /html and the internal /#SYSTEM count as not found, and a failed read leaves
  // body empty.
  for (const auto& c : cases) {
    std::string body;
    EXPECT_EQ(chm.Read(c.path, body), c.found) << c.path;
    EXPECT_EQ(chm.Contains(c.path), c.found) << c.path;
    EXPECT_EQ(body.empty(), !c.found) << c.path;
  }
  std::string start;
  ASSERT_TRUE(chm.Read("/StartPage.htm", start));
  EXPECT_EQ(start.rfind("<html><head><title>Start</title>", 0), 0u);
  EXPECT_EQ(chm.DefaultTopic(), "/html/Page.htm");
}

TEST_F(ChmFileTest, DamagedCopiesFailWithoutACrash) {
  QFile f(fixture.path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray whole = f.readAll();
  auto damaged = [&](const QByteArray& bytes) {
    QString p = fixture.folder + "/damaged.chm";
    ChmFixture::Write(p, bytes);
    return p.toStdString();
  };
  QByteArray zeroed = whole;
  for (int i = whole.size() / 3; i < whole.size(); ++i) zeroed[i] = 0;
  QByteArray flipped = whole;
  // Leaves the first 0x60 bytes alone and changes one byte in seven after them; XOR with a mask
  // other than 0 alters each byte it touches.
  for (int i = 0x60; i < whole.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  const std::pair<const char*, QByteArray> cases[] = {
      {"empty", QByteArray()},          {"header only", whole.left(0x60)},
      {"half", whole.left(whole.size() / 2)}, {"all but the last bytes", whole.left(whole.size() - 16)},
      {"zeroed tail", zeroed},          {"flipped bytes", flipped},
      {"not a help file", QByteArray(4096, 'x')},
  };
  for (const auto& [name, bytes] : cases) {
    CChmFile chm;
    std::string body;
    // Refused at once, or the damaged page cannot be read whole.
    EXPECT_FALSE(chm.Open(damaged(bytes)) && chm.Read("/StartPage.htm", body)) << name;
    // The results do not matter; the calls must only return, even when Open refused the file.
    chm.DefaultTopic();
    chm.Files();
  }
  CChmFile missing;
  EXPECT_FALSE(missing.Open(fixture.folder.toStdString() + "/no such file.chm"));
  std::string body;
  EXPECT_FALSE(missing.Read("/StartPage.htm", body));
  EXPECT_EQ(missing.DefaultTopic(), "");
}

namespace {
// Stores the lowest byte first, whatever the host's byte order: 0x48000000 becomes the bytes 00 00
// 00 48.
void PutU32(QByteArray& b, qsizetype at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t GetU32(const QByteArray& b, qsizetype at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down; the cast keeps a char of 0x80 or more from being
  // sign-extended into the upper bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
}  // namespace

TEST_F(ChmFileTest, DamagedDirectoriesAreRefusedBeforeChmlibReadsThem) {
  QFile f(fixture.path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray whole = f.readAll();
  // The directory header follows the file header; its chunks follow it.
  const qsizetype dir = GetU32(whole, 0x48);
  // The offsets are read from the file itself, and the signature checks stop the test if the
  // layout ever differs, before a patch lands on a wrong field.
  ASSERT_EQ(whole.mid(dir, 4), "ITSP");
  const qsizetype firstChunk = dir + GetU32(whole, dir + 8);
  ASSERT_EQ(whole.mid(firstChunk, 4), "PMGL");
  // The compressed section's control data: its windows per reset follow the window size.
  const qsizetype control = whole.indexOf("LZXC") - 4;
  // indexOf gives -1 when the mark is missing; less 4 that is -5, which is caught here.
  ASSERT_GT(control, 0);
  const qsizetype windowsPerReset = control + 0x14;
  struct Patch {
    qsizetype at;
    std::uint32_t value;
  };
  const struct {
    const char* name;
    std::vector<Patch> patches;
    qsizetype keep;
  } cases[] = {
      {"a listing chunk that names itself as the next", {{firstChunk + 0x10, 0}}, whole.size()},
      {"a chunk size of 1.2 GB in a short file", {{dir + 0x10, 0x48000000u}}, 242},
      {"a chunk size of 1.2 GB", {{dir + 0x10, 0x48000000u}}, whole.size()},
      {"more chunks than the directory holds", {{dir + 0x2C, 0x10000u}}, whole.size()},
      {"an index root past the chunks", {{dir + 0x1C, 7}}, whole.size()},
      {"a directory past the end of the file", {{0x50, 0x7FFFFFF0u}}, whole.size()},
      {"no windows per reset", {{windowsPerReset, 0}}, whole.size()},
      {"blocks between resets that count to 0 in 32 bits", {{windowsPerReset, 0x80000000u}}, whole.size()},
  };
  for (const auto& c : cases) {
    QByteArray bytes = whole;
    // Patches go in before the cut, as their offsets were taken in the whole file.
    for (const Patch& p : c.patches) PutU32(bytes, p.at, p.value);
    bytes = bytes.left(c.keep);
    const QString path = fixture.folder + "/damaged.chm";
    ChmFixture::Write(path, bytes);
    CChmFile chm;
    EXPECT_FALSE(chm.Open(path.toStdString())) << c.name;
    EXPECT_TRUE(chm.IsDamaged()) << c.name;
    // After a refusal the object can still be asked, and answers like a file with nothing in it.
    EXPECT_FALSE(chm.Contains("/no such page.htm")) << c.name;
    EXPECT_TRUE(chm.Files().empty()) << c.name;
  }

  // The sound file opens, and finds a page under another case through the directory.
  CChmFile chm;
  ASSERT_TRUE(chm.Open(fixture.Path()));
  EXPECT_FALSE(chm.IsDamaged());
  EXPECT_TRUE(chm.Contains("/STARTPAGE.HTM"));
  EXPECT_FALSE(chm.Contains("/no such page.htm"));
  std::string body;
  EXPECT_TRUE(chm.Read("/images/DOT.svg", body));
  EXPECT_NE(body.find("<svg"), std::string::npos);
}
