// Self-registration of the module into the registration store.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "controls/tools_module.h"
#include "platform/com/registration_store.h"

namespace qvxtools {
namespace {

const char* const kSafeForInitializingText = "Controls safely initializable from persistent data!";
const char* const kSafeForScriptingText = "Controls safely scriptable!";
const char* const kVersion = "1.0";

// Only RegisterServer applies this test; an entry without a create function is passed over there.
bool Registers(const CComClassEntry& e) { return e.create != nullptr; }

}  // namespace

// Registering a control: the class, then (for the safe controls) four category steps that
// stop at the first failure; a category failure never fails the registration.
bool UpdateRegistry(CRegistrationStore& store, const CComClassEntry& e, bool registering) {
  const bool safe = e.safeForScripting || e.safeForInitializing;
  if (!registering) {
    // Category clean-up is best effort; the class goes in any case.
    if (safe) {
      RemoveClassFromCategory(e.clsid, kCatidSafeForInitializing);
      RemoveClassFromCategory(e.clsid, kCatidSafeForScripting);
    }
    // Property pages are registered without a ProgID, so none is named for removal.
    return SUCCEEDED(store.UnregisterClass(e.clsid, e.kind == ClassKind::PropertyPage ? "" : e.progId));
  }
  ClassRegistration reg;
  reg.clsid = e.clsid;
  reg.typeName = e.typeName;
  reg.modulePath = ModulePath();
  if (e.kind != ClassKind::PropertyPage) reg.progId = e.progId;
  // Bitmap, status bits, type library and version are filled in for controls only; other kinds
  // keep the defaults of ClassRegistration.
  if (e.kind == ClassKind::Control) {
    reg.control = true;
    reg.toolboxBitmap = e.toolboxBitmap;
    reg.miscStatus = e.miscStatus;
    reg.typeLib = ClassTable().typeLibId;
    reg.version = kVersion;
  }
  bool ok = SUCCEEDED(store.RegisterClass(reg));
  // Each category is registered before the class joins it. The cast to void drops the outcome of
  // the chain, so the result reflects RegisterClass alone.
  if (ok && safe) {
    (void)(SUCCEEDED(RegisterCategory(kCatidSafeForInitializing, kSafeForInitializingText)) &&
           SUCCEEDED(AddClassToCategory(e.clsid, kCatidSafeForInitializing)) &&
           SUCCEEDED(RegisterCategory(kCatidSafeForScripting, kSafeForScriptingText)) &&
           SUCCEEDED(AddClassToCategory(e.clsid, kCatidSafeForScripting)));
  }
  return ok;
}

std::string ModulePath() {
  Dl_info info{};
  // Looking up the address of this very function finds the binary that contains this code, which
  // for a shared library is the library and not the host program. A failed lookup gives an empty
  // path.
  if (!dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  // realpath gives an absolute path with symbolic links resolved and needs a buffer of PATH_MAX;
  // if it fails, the loader's own name for the file is used, which may be relative.
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

HRESULT RegisterCategory(const std::string& catid, const std::string& description) {
  // Constructs a store for this one call, separate from the one UpdateRegistry is handed; the two
  // functions below do the same.
  return CRegistrationStore().RegisterCategory(catid, description);
}

HRESULT AddClassToCategory(const std::string& clsid, const std::string& catid) {
  return CRegistrationStore().AddClassToCategory(clsid, catid);
}

HRESULT RemoveClassFromCategory(const std::string& clsid, const std::string& catid) {
  return CRegistrationStore().RemoveClassFromCategory(clsid, catid);
}

HRESULT RegisterServer() {
  CRegistrationStore store;
  const CComClassTable& t = ClassTable();
  TypeLibRecord lib{t.typeLibId, kVersion, t.typeLibName, t.helpString, t.helpFile, ModulePath()};
  // The type library goes first, since controls refer to its id. The error code tells which stage
  // failed, and entries written before the failure stay.
  if (FAILED(store.RegisterTypeLib(lib))) return SELFREG_E_TYPELIB;
  for (std::size_t i = 0; i < t.count; ++i)
    if (Registers(t.entries[i]) && !UpdateRegistry(store, t.entries[i], true)) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterServer() {
  CRegistrationStore store;
  const CComClassTable& t = ClassTable();
  // Id and version together name the library, so kVersion has to be the value it was registered
  // with.
  if (FAILED(store.UnregisterTypeLib(t.typeLibId, kVersion))) return SELFREG_E_TYPELIB;
  // Every class of the table goes, also those an older build of the module registered.
  for (std::size_t i = 0; i < t.count; ++i)
    if (!UpdateRegistry(store, t.entries[i], false)) return SELFREG_E_CLASS;
  return S_OK;
}

}  // namespace qvxtools
