#pragma once
// The module object: start-up and shut-down, the module-wide MIDI output and the table of
// 34 named scales and chords, the reading of the main program's profile, and the module's
// registration and class table (exported as the Dll* entry points by module_exports.cpp).
#include <string_view>
#include <vector>

#include "controls/music_scale.h"
#include "platform/com/class_table.h"
#include "platform/com/registration_store.h"

namespace qvxtools {

class CMidiOutput;

class CToolsModule {
public:
  static CToolsModule& Instance();

  // Creates the output and fills the scale table; nonzero on success.
  BOOL InitInstance();
  // Stops and deletes the output.
  int ExitInstance();
  bool IsStarted() const { return m_started; }

  // Entry 0 is "Chromatic"; entries have a name and tokens, no root.
  std::vector<CMusicScale> m_Scales;

private:
  bool m_started = false;
};

// The module's one output, made at start-up; every control sounds through it.
extern CMidiOutput* gMidiOutput;
// gMidiOutput, made first when the module has not started (it always exists).
CMidiOutput& ModuleOutput();

// A number of the main program's profile: section and value name in its "Settings"-style
// sections. The callers use it as a MIDI data byte, so only a whole number 0-127 counts;
// anything else (missing, text, out of range) gives the default.
DWORD ReadSettingsDword(std::string_view section, std::string_view name, DWORD defaultValue);

// The classes of the module.
const CComClassTable& ClassTable();
// The module's strings: 1-20 the type names of the controls and their pages (control N has
// 2N-1, its page 2N), 200-209 the pages' caption "General"; empty for another id.
CString LoadModuleString(UINT id);

// Self-registration into the registration store (CRegistrationStore::DefaultPath), with the
// module file's path; the Dll* exports call these.
HRESULT RegisterServer();
HRESULT UnregisterServer();
// One class's registration (registering nonzero) or its removal; false when the class
// could not be written.
bool UpdateRegistry(CRegistrationStore& store, const CComClassEntry& entry, bool registering);
// The module file this code is in.
std::string ModulePath();

// Category steps of a control's registration; the store stands in for the category manager.
HRESULT RegisterCategory(const std::string& catid, const std::string& description);
HRESULT AddClassToCategory(const std::string& clsid, const std::string& catid);
HRESULT RemoveClassFromCategory(const std::string& clsid, const std::string& catid);

}  // namespace qvxtools
