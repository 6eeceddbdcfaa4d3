/*
 * Brings the module's shared state up and down with the module itself. The static gLifetime at the
 * end calls InitInstance on load and ExitInstance on unload; between them stand the MIDI output,
 * the scale table and the message box service. gOutput owns the output, and gMidiOutput is a plain
 * pointer to the same object.
 */
#include "controls/tools_module.h"

#include <QApplication>
#include <QMessageBox>
#include <cctype>
#include <cstdio>
#include <memory>

#include "controls/midi_output.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"

namespace qvxtools {

CMidiOutput* gMidiOutput = nullptr;

namespace {

struct NamedFormula {
  const char* name;
  const char* formula;
};

// The bound is fixed: a further row needs a larger one, and a bound above the number of rows would
// leave null pointers for InitInstance to read. A minus lowers a step by a semitone and a plus
// raises it, so "--7" is lowered twice.
constexpr NamedFormula kScaleTable[34] = {
    {"Chromatic", "1, -2, 2, -3, 3, 4, -5, 5, -6, 6, -7, 7"},
    {"Major", "1, 2, 3, 4, 5, 6, 7"},
    {"Minor", "1, 2, -3, 4, 5, -6, -7"},
    {"Major Pentatonic", "1, 2, 3, 5, 6"},
    {"Minor Pentatonic", "1, -3, 4, 5, -7"},
    {"Harmonic Minor", "1, 2, -3, 4, 5, -6, 7"},
    {"Melodic Minor", "1, 2, -3, 4, 5, 6, 7"},
    {"Whole Tone", "1, 2, 3, +4, +5, +6"},
    {"HW Diminished", "1, -2, -3, 3, +4, 5, 6, -7"},
    {"WH Diminished", "1, 2, -3, 4, -5, +5, +6, 7"},
    {"Ionian", "1, 2, 3, 4, 5, 6, 7"},
    {"Dorian", "1, 2, -3, 4, 5, 6, -7"},
    {"Phrygian", "1, -2, -3, 4, 5, -6, -7"},
    {"Lydian", "1, 2, 3, +4, 5, 6, 7"},
    {"Mixolydian", "1, 2, 3, 4, 5, 6, -7"},
    {"Aeolian", "1, 2, -3, 4, 5, -6, -7"},
    {"Locrian", "1, -2, -3, 4, -5, -6, -7"},
    {"Lydian b7", "1, 2, 3, +4, 5, 6, -7"},
    {"Altered", "1, -2, +2, 3, -5, +5, -7"},
    {"Locrian #2", "1, 2, -3, 4, -5, -6, -7"},
    {"Phrygian Dominant", "1, -2, 3, 4, 5, -6, -7"},
    {"Major Triad", "1, 3, 5"},
    {"Minor Triad", "1, -3, 5"},
    {"Diminished Triad", "1, -3, -5"},
    {"Augmented Triad", "1, 3, +5"},
    {"Major 7", "1, 3, 5, 7"},
    {"Minor 7", "1, -3, 5, -7"},
    {"Dominant 7", "1, 3, 5, -7"},
    {"Minor 7b5", "1, -3, -5, -7"},
    {"Dim 7", "1, -3, -5, --7"},
    {"Min/Maj 7", "1, -3, 5, 7"},
    {"Major 7#5", "1, 3, +5, 7"},
    {"Dom 9", "1, 3, 5, -7, 9"},
    {"Dom 7b9", "1, 3, 5, -7, -9"},
};

// Message boxes of the module: Qt's when the host runs a widget application.
class CModuleMessageBox : public IMessageBoxService {
public:
  // Qt can show a box only under a QApplication. In any other host the text goes to stderr and the
  // default button of the type counts as the answer, so the caller does not wait.
  int Show(std::string_view text, UINT type, std::string_view caption) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      // A string_view need not end in a zero, so the length is passed along.
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
      return DefaultButton(type);
    }
    QMessageBox::warning(nullptr, QString::fromStdString(Cp1252ToUtf8(caption)),
                         QString::fromStdString(Cp1252ToUtf8(text)));
    return IDOK;
  }
};

std::unique_ptr<CMidiOutput> gOutput;
CModuleMessageBox gMessageBox;

// Started when the module is loaded, ended when it is unloaded (or the process ends).
struct CModuleLifetime {
  CModuleLifetime() { CToolsModule::Instance().InitInstance(); }
  ~CModuleLifetime() { CToolsModule::Instance().ExitInstance(); }
};

}  // namespace

// First called from gLifetime's constructor, so the module object is complete before gLifetime is
// and is destroyed after it.
CToolsModule& CToolsModule::Instance() {
  static CToolsModule module;
  return module;
}

BOOL CToolsModule::InitInstance() {
  if (m_started) return TRUE;
  ModuleOutput();
  // ExitInstance leaves the table filled, so a new start would otherwise add the rows twice.
  if (!m_Scales.empty()) m_Scales.clear();
  for (const NamedFormula& f : kScaleTable) {
    CMusicScale scale;
    scale.CopyFrom(CMusicScale(f.formula, f.name));
    m_Scales.push_back(scale);
  }
  SetMessageBoxService(&gMessageBox);
  m_started = true;
  return TRUE;
}

int CToolsModule::ExitInstance() {
  if (!m_started) return 0;
  // Cleared before the owner deletes the output, so the public pointer is not left dangling.
  gMidiOutput = nullptr;
  gOutput.reset();  // joins a playback thread first
  SetMessageBoxService(nullptr);
  m_started = false;
  return 0;
}

// Made on first request, so it also works before InitInstance has run.
CMidiOutput& ModuleOutput() {
  if (!gOutput) {
    gOutput = std::make_unique<CMidiOutput>();
    gMidiOutput = gOutput.get();
  }
  return *gOutput;
}

DWORD ReadSettingsDword(std::string_view section, std::string_view name, DWORD defaultValue) {
  CString text = GetProfileString(section, name, "");
  text.Trim();
  // Three characters at most keep the value under 1000, so it cannot overflow. "0127" is too long
  // and gives the default.
  if (text.IsEmpty() || text.GetLength() > 3) return defaultValue;
  DWORD value = 0;
  for (char c : text) {
    // Signs and points fail here, so "-5" gives the default. The cast is needed because isdigit is
    // undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(c))) return defaultValue;
    value = value * 10 + static_cast<DWORD>(c - '0');
  }
  // Out of range is not clamped: "128" gives the default, not 127.
  return value <= 127 ? value : defaultValue;
}

// Must stay below gOutput and gMessageBox: statics of a file are destroyed in reverse order, and
// ExitInstance still uses the output.
static CModuleLifetime gLifetime;

}  // namespace qvxtools
