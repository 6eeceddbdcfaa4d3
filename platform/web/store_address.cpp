/*
 * Turns addresses into URLs for the engine and answers the requests that come back for their
 * topics. EngineUrlForAddress and StoreUrl register a file's path in one process-wide table and
 * put its id in the URL's host; ServeStoreRequest looks the id up again, opens the file and reads
 * the topic. Such a URL therefore works only once its file has been registered in the same run. A
 * mutex guards the table, so registration and lookup may come from different threads.
 */
#include "platform/web/store_address.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/web/chm_file.h"

namespace qvx::web {
namespace {
// pathById is touched only with lock held. Entries are added but not changed or removed, so an id
// keeps its file until the program ends.
struct StoreTable {
  std::mutex lock;
  std::map<std::string, std::string> pathById;
};

StoreTable& Table() {
  static StoreTable table;
  return table;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// A dot before the last slash belongs to a folder: "/a.b/page" gives an empty extension,
// "/a.b/Pic.GIF" gives "gif".
std::string LowerExtension(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool DeclaresCharset(std::string_view body) {
  std::string head(body.substr(0, 2048));
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return head.find("charset") != std::string::npos;
}
}  // namespace

bool ParseStoreAddress(std::string_view address, StoreAddress& out) {
  if (!StartsWithNoCase(address, kStorePrefix)) return false;
  std::string_view rest = address.substr(kStorePrefix.size());
  // The first "::" ends the file name, while single colons stay in it: "C:\a.chm::/x.htm" splits
  // into "C:\a.chm" and "/x.htm". Without a "::" the whole rest is the file.
  std::size_t sep = rest.find("::");
  out.file = std::string(rest.substr(0, sep));
  out.topic = sep == std::string_view::npos ? std::string() : std::string(rest.substr(sep + 2));
  return !out.file.empty();
}

std::string RegisterStoreFile(const std::string& path) {
  QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Sha1).toHex();
  StoreTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  // 16 hex digits; on the rare clash with another path the id grows.
  for (int n = 16; n <= hash.size(); ++n) {
    std::string id = hash.left(n).toStdString();
    // emplace leaves an existing entry alone and returns it. If that entry holds the same path,
    // the file is already registered; if not, the id is taken and the next round tries one more
    // digit.
    auto [it, added] = t.pathById.emplace(id, path);
    if (added || it->second == path) return id;
  }
  return hash.toStdString();
}

bool StoreFileForId(const std::string& id, std::string& path) {
  StoreTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.pathById.find(id);
  if (it == t.pathById.end()) return false;
  path = it->second;
  return true;
}

QUrl StoreUrl(const std::string& file, std::string_view topic) {
  QUrl url;
  url.setScheme(kStoreScheme);
  url.setHost(QString::fromStdString(RegisterStoreFile(file)));
  // A '#' in the topic starts its fragment, as in any address.
  std::size_t hash = topic.find('#');
  // DecodedMode takes a '%' in the topic as a plain character, so a name that contains "%20" is
  // not read as an escape.
  url.setPath(QString::fromStdString(CChmFile::NormalizePath(topic.substr(0, hash))), QUrl::DecodedMode);
  if (hash != std::string_view::npos) url.setFragment(QString::fromStdString(std::string(topic.substr(hash + 1))), QUrl::DecodedMode);
  return url;
}

QUrl EngineUrlForAddress(const QString& address) {
  QString text = address.trimmed();
  if (text.isEmpty()) return QUrl("about:blank");
  StoreAddress store;
  if (ParseStoreAddress(text.toStdString(), store)) {
    // Relative file names are taken from the current folder, as typed text would be.
    std::string file = QFileInfo(QString::fromStdString(store.file)).absoluteFilePath().toStdString();
    // The path is made absolute before it is registered, so the id still means the same file after
    // the current folder changes.
    return StoreUrl(file, store.topic);
  }
  if (text.startsWith('/')) return QUrl::fromLocalFile(text);
  return QUrl::fromUserInput(text);
}

QByteArray StoreMimeType(std::string_view path, std::string_view body) {
  static const std::map<std::string, const char*> kTypes = {
      {"htm", "text/html"},        {"html", "text/html"},      {"css", "text/css"},
      {"js", "text/javascript"},   {"gif", "image/gif"},       {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},      {"png", "image/png"},       {"bmp", "image/bmp"},
      {"svg", "image/svg+xml"},    {"ico", "image/x-icon"},    {"txt", "text/plain"},
      {"xml", "text/xml"},         {"mid", "audio/midi"},      {"midi", "audio/midi"},
      {"wav", "audio/wav"},
  };
  auto it = kTypes.find(LowerExtension(path));
  QByteArray type = it == kTypes.end() ? QByteArray("application/octet-stream") : QByteArray(it->second);
  // A charset in the reply's type takes precedence over the one in the page, so it is added only
  // where the page names none.
  if (type == "text/html" && !DeclaresCharset(body)) type += ";charset=windows-1252";
  return type;
}

QByteArray DamagedLessonPage(const std::string& file) {
  const QString name = QFileInfo(QString::fromStdString(file)).fileName().toHtmlEscaped();
  const QString text = QString::fromUtf8(kDamagedLessonText).arg(name);
  return ("<html><head><title>" + text + "</title></head><body><p>" + text + "</p></body></html>").toUtf8();
}

StoreReply ServeStoreRequest(const QUrl& url, const QUrl& initiator) {
  StoreReply reply;
  std::string id = url.host().toStdString();
  std::string file;
  if (url.scheme() != kStoreScheme || !StoreFileForId(id, file)) return reply;  // NotFound
  // Only the program, the user, or pages of the same file reach a file.
  if (!initiator.isEmpty() && (initiator.scheme() != kStoreScheme || initiator.host() != url.host())) {
    // Hosts are file ids, so a page of one compiled file is refused the topics of another,
    // although both use the store scheme.
    reply.status = StoreReply::Status::Denied;
    return reply;
  }
  CChmFile chm;
  if (!chm.Open(file)) {
    reply.status = StoreReply::Status::Failed;
    // A damaged file is refused with a page that says so.
    if (chm.IsDamaged()) {
      reply.mimeType = "text/html;charset=utf-8";
      reply.body = DamagedLessonPage(file);
    }
    return reply;
  }
  std::string path = CChmFile::NormalizePath(url.path().toStdString());
  if (path == "/") {
    std::string topic = chm.DefaultTopic();
    if (topic.empty()) return reply;
    reply.status = StoreReply::Status::Redirect;
    // Resolving against the request keeps its scheme and host. Redirecting, instead of sending the
    // topic here, gives the document the topic's own address, from which its relative links
    // resolve.
    reply.redirect = url.resolved(QUrl(QString::fromStdString(topic)));
    return reply;
  }
  std::string body;
  if (!chm.Read(path, body)) {
    // A topic that the file lists but that cannot be read is a failure, not a missing page.
    reply.status = chm.Contains(path) ? StoreReply::Status::Failed : StoreReply::Status::NotFound;
    return reply;
  }
  reply.status = StoreReply::Status::Ok;
  reply.mimeType = StoreMimeType(path, body);
  reply.body = QByteArray::fromStdString(body);
  return reply;
}

}  // namespace qvx::web
