// The entry points of libQVXTools1.so; nothing else of the module is visible outside it.
#include <memory>

#include "controls/tools_module.h"
#include "platform/com/dispatch.h"
#include "platform/midi/midi_device.h"

#define QVX_EXPORT extern "C" __attribute__((visibility("default")))

QVX_EXPORT const CComClassTable* DllGetClassTable() { return &qvxtools::ClassTable(); }

QVX_EXPORT HRESULT DllGetClassObject(const char* clsid, const CComClassEntry** entry) {
  if (!clsid || !entry) return E_POINTER;
  *entry = FindClassEntry(qvxtools::ClassTable(), clsid);
  return *entry ? S_OK : CLASS_E_CLASSNOTAVAILABLE;
}

QVX_EXPORT HRESULT DllCanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }
QVX_EXPORT HRESULT DllRegisterServer() { return qvxtools::RegisterServer(); }
QVX_EXPORT HRESULT DllUnregisterServer() { return qvxtools::UnregisterServer(); }

// The host's MIDI driver, so that the module and the host play through one synthesizer.
QVX_EXPORT void DllSetMidiDriver(const std::shared_ptr<IMidiDriver>* driver) {
  SetMidiDriver(driver ? *driver : nullptr);
}
