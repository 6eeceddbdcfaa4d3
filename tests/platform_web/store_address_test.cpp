/*
 * Follows a help address of the mk:@MSITStore form from its text to the reply. ParseStoreAddress
 * splits it into file and topic, EngineUrlForAddress makes a chm URL whose host is an id for the
 * file, and StoreFileForId leads back from the id to the path. ServeStoreRequest then answers by
 * URL and initiator. The tests make a file's URL before they ask for it, since that is what makes
 * its id known.
 */
#include <gtest/gtest.h>

#include "chm_fixture.h"
#include "platform/web/store_address.h"

using namespace qvx::web;
using Status = StoreReply::Status;

TEST(StoreAddress, ParsesTheFileAndTopic) {
  const struct {
    const char* address;
    bool ok;
    const char* file;
    const char* topic;
  } cases[] = {
      {"mk:@MSITStore:/p/with space#x.pqn::/StartPage.htm", true, "/p/with space#x.pqn", "/StartPage.htm"},
      {"MK:@msitstore:/p/100%.CHM::/html/a.htm", true, "/p/100%.CHM", "/html/a.htm"},
      {"mk:@MSITStore:/p/x.chm", true, "/p/x.chm", ""},
      {"mk:@MSITStore:", false, "", ""},
      {"http://example.com/x.chm::/a.htm", false, "", ""},
      {"/p/x.chm", false, "", ""},
  };
  for (const auto& c : cases) {
    StoreAddress a;
    ASSERT_EQ(ParseStoreAddress(c.address, a), c.ok) << c.address;
    if (!c.ok) continue;
    EXPECT_EQ(a.file, c.file) << c.address;
    EXPECT_EQ(a.topic, c.topic) << c.address;
  }
}

TEST(StoreAddress, EachFileHasItsOwnHostAndLinksResolveInsideIt) {
  // The path holds a space, '#' and "%41". Written into a URL as it stands, '#' would start a
  // fragment and %41 could be decoded to A; the id in the host keeps the path out of the URL.
  QUrl start = EngineUrlForAddress("mk:@MSITStore:/p/with space#x%41.pqn::/StartPage.htm");
  EXPECT_EQ(start.scheme(), "chm");
  EXPECT_EQ(start.path(), "/StartPage.htm");
  EXPECT_EQ(start.fragment(), "");
  std::string file;
  ASSERT_TRUE(StoreFileForId(start.host().toStdString(), file));
  EXPECT_EQ(file, "/p/with space#x%41.pqn");  // the path survives whole
  EXPECT_EQ(EngineUrlForAddress("mk:@MSITStore:/p/with space#x%41.pqn::/html/a.htm").host(), start.host());
  EXPECT_NE(EngineUrlForAddress("mk:@MSITStore:/p/other.pqn::/StartPage.htm").host(), start.host());
  const struct {
    const char* base;
    const char* link;
    const char* path;
  } links[] = {
      {"/StartPage.htm", "html/a.htm", "/html/a.htm"},
      {"/html/a.htm", "../images/b.png", "/images/b.png"},
      {"/html/a.htm", "/StartPage.htm", "/StartPage.htm"},
      {"/html/a.htm", "../../../x.htm", "/x.htm"},
      {"/html/a.htm", "b.htm#part", "/html/b.htm"},
  };
  for (const auto& l : links) {
    QUrl base = start;
    base.setPath(l.base);
    // Qt resolves the link as a browser would: from /html/a.htm, "../../../x.htm" stops at the
    // root and gives /x.htm. A relative link keeps the host and so stays in its file.
    QUrl to = base.resolved(QUrl(l.link));
    EXPECT_EQ(to.host(), start.host()) << l.link;
    EXPECT_EQ(to.path(), l.path) << l.link;
  }
}

TEST(StoreAddress, OtherAddresses) {
  const struct {
    const char* address;
    const char* url;
  } cases[] = {
      {"", "about:blank"},
      {"   ", "about:blank"},
      {"/home/u/startup/welcome.htm", "file:///home/u/startup/welcome.htm"},
      {"/home/u/a b#1.htm", "file:///home/u/a%20b%231.htm"},
      {"https://www.example.com/qvx20", "https://www.example.com/qvx20"},
      {"www.example.com", "http://www.example.com"},
      {"ftp://ftp.example.com/songs/", "ftp://ftp.example.com/songs/"},
  };
  // Compared fully encoded, so that '#' in a plain file path shows as %23, a part of the name. In
  // the store address below, '#' starts a fragment.
  for (const auto& c : cases) EXPECT_EQ(EngineUrlForAddress(c.address).toString(QUrl::FullyEncoded), c.url) << c.address;
  QUrl withFragment = EngineUrlForAddress("mk:@MSITStore:/p/x.chm::/a.htm#second");
  EXPECT_EQ(withFragment.path(), "/a.htm");
  EXPECT_EQ(withFragment.fragment(), "second");
}

// A charset in the reply's header outranks the page's own meta tag, so windows-1252 is added only
// when the body declares none. The extension is matched without regard to case, and a dot in a
// folder name, as in /dir.x/noext, makes no extension.
TEST(StoreMime, FromTheExtensionWithACharsetForPagesThatDeclareNone) {
  const struct {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {
      {"/a.htm", "<html>", "text/html;charset=windows-1252"},
      {"/a.HTML", "<html>", "text/html;charset=windows-1252"},
      {"/a.htm", "<meta charset=\"utf-8\">", "text/html"},
      {"/a.htm", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=iso-8859-1\">", "text/html"},
      {"/s/b.css", "", "text/css"},
      {"/i/c.GIF", "", "image/gif"},
      {"/i/c.png", "", "image/png"},
      {"/j/d.js", "", "text/javascript"},
      {"/x.dat", "", "application/octet-stream"},
      {"/dir.x/noext", "", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(StoreMimeType(c.path, c.body), QByteArray(c.type)) << c.path << " " << c.body;
}

TEST(StoreRequest, ServesTheFileToItselfOnly) {
  ChmFixture fixture;
  ASSERT_TRUE(fixture.Build()) << "chmcmd (fp-utils) is needed";
  QUrl start = StoreUrl(fixture.Path(), "/StartPage.htm");
  // An initiator is an origin, scheme and host without a path; in the cases below an empty QUrl
  // stands for a request that no page started.
  QUrl own = QUrl(start.scheme() + "://" + start.host());
  // Making the URL registers the id, though the file does not exist. The request therefore gets
  // past the id lookup and ends as Failed, while an id never handed out ends as NotFound.
  QUrl other = StoreUrl("/elsewhere/other.chm", "/x.htm");
  QUrl otherOrigin = QUrl(other.scheme() + "://" + other.host());
  const struct {
    const char* name;
    QUrl url;
    QUrl initiator;
    Status status;
    const char* type;
  } cases[] = {
      {"start page", start, QUrl(), Status::Ok, "text/html;charset=windows-1252"},
      {"link from the page", start.resolved(QUrl("html/Page.htm")), own, Status::Ok, "text/html"},
      {"image by a root path", start.resolved(QUrl("html/Page.htm")).resolved(QUrl("/images/dot.svg")), own,
       Status::Ok, "image/svg+xml"},
      {"style sheet", start.resolved(QUrl("style.css")), own, Status::Ok, "text/css"},
      {"other letter case", start.resolved(QUrl("HTML/page.HTM")), own, Status::Ok, "text/html"},
      {"missing topic", start.resolved(QUrl("nothing.htm")), own, Status::NotFound, ""},
      {"from another file", start, otherOrigin, Status::Denied, ""},
      {"from a web page", start, QUrl("https://www.example.com"), Status::Denied, ""},
      {"unknown file id", QUrl("chm://0123456789abcdef/StartPage.htm"), QUrl(), Status::NotFound, ""},
      {"registered but missing file", other, QUrl(), Status::Failed, ""},
  };
  for (const auto& c : cases) {
    StoreReply r = ServeStoreRequest(c.url, c.initiator);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.mimeType, QByteArray(c.type)) << c.name;
    EXPECT_EQ(r.body.isEmpty(), c.status != Status::Ok) << c.name;
  }
  // The file's root leads to its default topic.
  StoreReply root = ServeStoreRequest(start.resolved(QUrl("/")), QUrl());
  EXPECT_EQ(root.status, Status::Redirect);
  // A redirect changes the page's address, so relative links in the topic resolve against /html/
  // and not against the root.
  EXPECT_EQ(root.redirect, start.resolved(QUrl("/html/Page.htm")));
  // A damaged copy fails, with a page that says so.
  ChmFixture::Write(fixture.folder + "/cut.pqn", QByteArray(100, 'I'));
  // The missing file above gave Failed with an empty body; a damaged one gives Failed with an HTML
  // page that names the file without its folder.
  StoreReply cut = ServeStoreRequest(StoreUrl((fixture.folder + "/cut.pqn").toStdString(), "/StartPage.htm"), QUrl());
  EXPECT_EQ(cut.status, Status::Failed);
  EXPECT_EQ(cut.mimeType, "text/html;charset=utf-8");
  EXPECT_TRUE(cut.body.contains("The lesson file cut.pqn is damaged and cannot be shown.")) << cut.body.toStdString();
}
