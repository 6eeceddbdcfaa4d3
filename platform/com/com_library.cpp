/*
 * Opens control modules with dlopen and creates objects from them. CreateObject turns a ProgID
 * into a class id through the store, reads the module's path there and passes it to Open, which
 * keeps each loaded library in m_libraries for later calls. The library then asks the module's
 * DllGetClassObject for the class entry, whose create function makes the object.
 */
#include "platform/com/com_library.h"

#include <dlfcn.h>

std::unique_ptr<CComLibrary> CComLibrary::Load(const std::string& path, std::string* error) {
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // modules' equally named entry points apart.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    if (error) *error = dlerror();
    return nullptr;
  }
  // lib owns the handle from here on, so the early returns below close it through the destructor.
  std::unique_ptr<CComLibrary> lib(new CComLibrary());
  lib->m_path = path;
  lib->m_handle = handle;
  auto getTable = reinterpret_cast<const CComClassTable* (*)()>(dlsym(handle, "DllGetClassTable"));
  lib->m_getClassObject = reinterpret_cast<HRESULT (*)(const char*, const CComClassEntry**)>(
      dlsym(handle, "DllGetClassObject"));
  lib->m_register = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer"));
  lib->m_unregister = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllUnregisterServer"));
  lib->m_canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
  // DllSetMidiDriver is optional and so not tested here; ShareMidiDriver looks it up itself.
  if (!getTable || !lib->m_getClassObject || !lib->m_register || !lib->m_unregister || !lib->m_canUnload) {
    if (error) *error = path + " is not a control module (its entry points are missing).";
    return nullptr;
  }
  lib->m_table = getTable();
  if (!lib->m_table) {
    if (error) *error = path + " gave no class table.";
    return nullptr;
  }
  return lib;
}

CComLibrary::~CComLibrary() {
  // The module stays resident (RTLD_NODELETE); this only drops the handle's count.
  if (m_handle) dlclose(m_handle);
}

HRESULT CComLibrary::CreateInstance(const CLSID& clsid, CDispatchObject** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  const CComClassEntry* entry = nullptr;
  if (HRESULT hr = m_getClassObject(clsid.c_str(), &entry); FAILED(hr)) return hr;
  // A success code without an entry, or an entry with a null create, still counts as unavailable.
  if (!entry || !entry->create) return CLASS_E_CLASSNOTAVAILABLE;
  *out = entry->create();
  return *out ? S_OK : E_FAIL;
}

HRESULT CComLibrary::RegisterServer() const { return m_register(); }
HRESULT CComLibrary::UnregisterServer() const { return m_unregister(); }
HRESULT CComLibrary::CanUnloadNow() const { return m_canUnload(); }
void* CComLibrary::Symbol(const char* name) const { return dlsym(m_handle, name); }

void CComLibrary::ShareMidiDriver(const std::shared_ptr<IMidiDriver>& driver) const {
  using SetDriver = void (*)(const std::shared_ptr<IMidiDriver>*);
  // The module receives the address of the caller's shared_ptr and has to copy it to keep the
  // driver.
  if (auto set = reinterpret_cast<SetDriver>(Symbol("DllSetMidiDriver"))) set(&driver);
}

CComLibrary* CComLibraries::Open(const std::string& path, std::string* error) {
  auto it = m_libraries.find(path);
  if (it != m_libraries.end()) return it->second.get();
  auto lib = CComLibrary::Load(path, error);
  // A failed load is not stored, so the next call for this path tries again.
  if (!lib) return nullptr;
  lib->ShareMidiDriver(GetMidiDriver());
  return m_libraries.emplace(path, std::move(lib)).first->second.get();
}

HRESULT CComLibraries::CreateObject(const CRegistrationStore& store, const std::string& name,
                                    CDispatchObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CLSID clsid = name;
  // A leading brace marks a class id, used as it is; other text is looked up as a ProgID.
  if (name.empty() || name.front() != '{') {
    auto id = store.ClsidFromProgId(name);
    if (!id) return REGDB_E_CLASSNOTREG;
    clsid = *id;
  }
  auto record = store.FindClass(clsid);
  if (!record || record->modulePath.empty()) return REGDB_E_CLASSNOTREG;
  CComLibrary* lib = Open(record->modulePath);
  if (!lib) return CLASS_E_CLASSNOTAVAILABLE;
  return lib->CreateInstance(clsid, out);
}
