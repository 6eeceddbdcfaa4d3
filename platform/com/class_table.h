#pragma once
// The static table of the classes a control module offers, and the entry points every
// module exports (plain C names, looked up with dlsym):
//
//   const CComClassTable* DllGetClassTable();
//   HRESULT DllGetClassObject(const char* clsid, const CComClassEntry** entry);
//   HRESULT DllCanUnloadNow();      // S_OK when no object of the module is alive
//   HRESULT DllRegisterServer();    // into the registration store (see CRegistrationStore)
//   HRESULT DllUnregisterServer();
//   void DllSetMidiDriver(const std::shared_ptr<IMidiDriver>* driver);  // optional
#include <cstddef>

#include "platform/com/com_types.h"

class CDispatchObject;
class CDispatchInterface;

enum class ClassKind { Control, PropertyPage, Automation };

// Miscellaneous status bits of a control.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// Published component categories.
inline constexpr const char* kCatidSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr const char* kCatidSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

struct CComClassEntry {
  const char* clsid;
  const char* progId;          // empty for property pages
  const char* typeName;
  ClassKind kind;
  int typeNameString;          // the module string that holds the type name
  int toolboxBitmap;           // controls only
  DWORD miscStatus;            // controls only
  bool safeForScripting;
  bool safeForInitializing;
  int width, height;           // a control's initial size in pixels
  const char* propertyPage;    // a control's page class, or null
  // The dispatch interface (null for pages); valid for the life of the module.
  const CDispatchInterface* (*interfaceInfo)();
  // Makes a new object with one reference; null: the class cannot be created yet.
  CDispatchObject* (*create)();
};

struct CComClassTable {
  const char* moduleName;      // "QVXTools1"
  const char* typeLibId;
  const char* typeLibName;     // "QVXTOOLS1Lib"
  WORD versionMajor, versionMinor;
  const char* helpString;
  const char* helpFile;
  const CComClassEntry* entries;
  std::size_t count;
};

// The entry with a class id (case-insensitive), or null.
const CComClassEntry* FindClassEntry(const CComClassTable& table, std::string_view clsid);
// The entry with a ProgID (case-insensitive), or null.
const CComClassEntry* FindClassEntryByProgId(const CComClassTable& table, std::string_view progId);
