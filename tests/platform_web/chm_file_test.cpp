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
    chm.DefaultTopic();
    chm.Files();
  }
  CChmFile missing;
  EXPECT_FALSE(missing.Open(fixture.folder.toStdString() + "/no such file.chm"));
  std::string body;
  EXPECT_FALSE(missing.Read("/StartPage.htm", body));
  EXPECT_EQ(missing.DefaultTopic(), "");
}
