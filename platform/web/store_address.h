#pragma once
// Addresses of the browser. A topic of a compiled file is addressed as
// "mk:@MSITStore:" + file path + "::/" + topic; the engine sees it as
// chm://<file id>/<topic>, a hierarchical URL, so that relative links, "../" and "/x.htm"
// resolve inside the same file. The id stands for the file's path in a table of the files
// the program opened, so paths with '#', '%' or spaces never pass through a URL, and a page
// can only reach files the program itself opened.
#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

#include "platform/web/web_engine_api.h"

namespace qvx::web {

inline constexpr std::string_view kStorePrefix = "mk:@MSITStore:";

struct StoreAddress {
  std::string file;   // as given
  std::string topic;  // after "::", empty when none
};

// "mk:@MSITStore:FILE[::TOPIC]" with the prefix in any letter case; false for other text.
bool ParseStoreAddress(std::string_view address, StoreAddress& out);

// The id of a compiled file, registered in the table (the same path gives the same id).
std::string RegisterStoreFile(const std::string& path);
// The path registered under an id; false when there is none.
bool StoreFileForId(const std::string& id, std::string& path);

// The engine URL of a topic of a compiled file; an empty topic gives the file's root,
// which leads to its default topic.
QUrl StoreUrl(const std::string& file, std::string_view topic);

// What the browser shows for an address: store addresses, absolute file paths, web
// addresses and typed text (the empty text gives an empty page).
QUrl EngineUrlForAddress(const QString& address);

// What a damaged lesson file shows in place of its pages (%1: the file's name).
inline constexpr const char* kDamagedLessonText = "The lesson file %1 is damaged and cannot be shown.";
// The page with that text.
QByteArray DamagedLessonPage(const std::string& file);

// Serves a store-scheme request: the topic from its file, its default topic for the file's
// root, refused when the page that asks belongs to another origin; a damaged file fails
// with a page that says so.
StoreReply ServeStoreRequest(const QUrl& url, const QUrl& initiator);

// The MIME type for an internal path; HTML that declares no charset is read as Windows-1252.
QByteArray StoreMimeType(std::string_view path, std::string_view body);

}  // namespace qvx::web
