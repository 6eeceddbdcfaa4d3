// A compiled lesson file served as the browser asks for its pages: its root (the default
// topic), its start page, a missing page, a page in another letter case and every stored
// object by its address.
#include <QUrl>

#include "fuzz/fuzz_support.h"
#include "platform/web/chm_file.h"
#include "platform/web/store_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string path = fuzz::WriteScratchFile("lesson.pqn", data, size);
  const QUrl start = qvx::web::StoreUrl(path, "/StartPage.htm");
  for (const char* topic : {"/", "/StartPage.htm", "/no such page.htm", "/STARTPAGE.HTM", "/html/../StartPage.htm"})
    (void)qvx::web::ServeStoreRequest(start.resolved(QUrl(QString::fromUtf8(topic))), QUrl());
  CChmFile chm;
  if (!chm.Open(path)) return 0;
  std::string body;
  int read = 0;
  for (const std::string& name : chm.Files()) {
    if (++read > 64) break;
    const QUrl url = qvx::web::StoreUrl(path, name);
    const qvx::web::StoreReply reply = qvx::web::ServeStoreRequest(url, start);
    (void)reply;
    (void)chm.Read(name, body);
  }
  (void)chm.DefaultTopic();
  return 0;
}
