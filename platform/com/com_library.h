#pragma once
// A control module opened by a host: its class table and entry points. The file stays
// loaded until the process ends (its playback threads and objects may outlive the host's
// handle), and it keeps its own copies of the platform code, so a host hands it what must
// be shared (the MIDI driver) through its entry points.
#include <map>
#include <memory>
#include <string>

#include "platform/com/class_table.h"
#include "platform/com/dispatch.h"
#include "platform/com/registration_store.h"
#include "platform/midi/midi_device.h"

class CComLibrary {
public:
  // Null with the reason in error when the file is no control module.
  static std::unique_ptr<CComLibrary> Load(const std::string& path, std::string* error = nullptr);
  ~CComLibrary();

  const std::string& Path() const { return m_path; }
  const CComClassTable& Table() const { return *m_table; }
  // CLASS_E_CLASSNOTAVAILABLE for a class the module lacks or cannot make yet.
  HRESULT CreateInstance(const CLSID& clsid, CDispatchObject** out) const;
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  HRESULT CanUnloadNow() const;
  // An optional entry point of the module, or null.
  void* Symbol(const char* name) const;
  // Makes the module play through the host's MIDI driver (when it takes one), so that host
  // and module share one synthesizer.
  void ShareMidiDriver(const std::shared_ptr<IMidiDriver>& driver) const;

private:
  CComLibrary() = default;
  std::string m_path;
  void* m_handle = nullptr;
  const CComClassTable* m_table = nullptr;
  HRESULT (*m_getClassObject)(const char*, const CComClassEntry**) = nullptr;
  HRESULT (*m_register)() = nullptr;
  HRESULT (*m_unregister)() = nullptr;
  HRESULT (*m_canUnload)() = nullptr;
};

// The modules a host has opened, by path, and creation of objects by ProgID or class id
// through the registration store.
class CComLibraries {
public:
  // The module at path, opened on first use (and given the host's MIDI driver); null when it
  // cannot be opened.
  CComLibrary* Open(const std::string& path, std::string* error = nullptr);
  // name: a ProgID or a class id "{...}". REGDB_E_CLASSNOTREG when the store does not know
  // it, CLASS_E_CLASSNOTAVAILABLE when its module cannot make it.
  HRESULT CreateObject(const CRegistrationStore& store, const std::string& name, CDispatchObject** out);

  static constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

private:
  std::map<std::string, std::unique_ptr<CComLibrary>> m_libraries;
};
