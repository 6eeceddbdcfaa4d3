// A lesson address as the browser's address bar and the program's file opening pass it on:
// parsed, turned into the engine's address and served.
#include <QString>
#include <QUrl>

#include "fuzz/fuzz_support.h"
#include "platform/web/store_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string text(reinterpret_cast<const char*>(data), size);
  qvx::web::StoreAddress address;
  (void)qvx::web::ParseStoreAddress(text, address);
  const QUrl url = qvx::web::EngineUrlForAddress(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (url.isValid() && url.scheme() == qvx::web::kStoreScheme) (void)qvx::web::ServeStoreRequest(url, QUrl());
  return 0;
}
