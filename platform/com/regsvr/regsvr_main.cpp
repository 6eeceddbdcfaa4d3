// qvxregsvr [-u] LIBRARY: calls the module's DllRegisterServer (or DllUnregisterServer with
// -u) and reports the result. The store is the one CRegistrationStore::DefaultPath names.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/com_library.h"

// Exit codes: 0 for success, 1 when the library does not load or its registration call fails, 2
// for wrong usage.
int main(int argc, char** argv) {
  bool unregister = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    // The option may stand before or after the library, and a repeated one changes nothing. A
    // second library name clears path and ends the loop, so the usage text is printed instead of
    // one of the two being picked silently.
    if (!std::strcmp(argv[i], "-u") || !std::strcmp(argv[i], "/u")) unregister = true;
    else if (!path) path = argv[i];
    else path = nullptr, i = argc;
  }
  if (!path) {
    std::fprintf(stderr, "usage: qvxregsvr [-u] LIBRARY\n");
    return 2;
  }
  std::string error;
  auto lib = CComLibrary::Load(path, &error);
  if (!lib) {
    std::fprintf(stderr, "qvxregsvr: %s\n", error.c_str());
    return 1;
  }
  HRESULT hr = unregister ? lib->UnregisterServer() : lib->RegisterServer();
  if (FAILED(hr)) {
    std::fprintf(stderr, "qvxregsvr: %s failed in %s (0x%08X).\n",
                 unregister ? "DllUnregisterServer" : "DllRegisterServer", path, static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("%s succeeded in %s (store %s).\n", unregister ? "DllUnregisterServer" : "DllRegisterServer",
              path, CRegistrationStore::DefaultPath().c_str());
  return 0;
}
