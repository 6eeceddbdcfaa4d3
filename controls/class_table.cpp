// The module's classes: ten controls with their property pages, and two automation objects.
#include "controls/class_ids.h"
#include "controls/midi_player.h"
#include "controls/fretboard_quiz.h"
#include "controls/interactive_fretboard.h"
#include "controls/placeholder_controls.h"
#include "controls/scale_fretboard.h"
#include "controls/scale_note.h"
#include "controls/scale_step_quiz.h"
#include "controls/tools_module.h"

namespace qvxtools {
namespace {

// All ten control entries get this value through the macros, so a change here reaches every
// control at once. Pages and automation objects carry 0 in its place.
constexpr DWORD kControlMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                     OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
// The flags add up as 0x1 + 0x10 + 0x80 + 0x100 + 0x20000 = 0x20191. Adding or dropping a flag
// stops the build here until the number is changed as well.
static_assert(kControlMiscStatus == 0x20191);

// The controls whose classes are still to come have no factory yet.
#define QVX_CONTROL(n, prog, type, safe, w, h)                                                   \
  {ids::kControls[n - 1].control, "QVXTOOLS1." prog "Ctrl.1", type, ClassKind::Control, 2 * n - 1, n, \
   kControlMiscStatus, safe, safe, w, h, ids::kControls[n - 1].page, nullptr, nullptr}
// n counts from 1 but ids::kControls from 0, hence n - 1. For n = 9 the entry takes kControls[8],
// the program name "QVXTOOLS1.QVXTool9Ctrl.1" and the number 17, while its page takes 18 from
// QVX_PAGE. Odd numbers for controls and even ones for pages keep the two kinds from colliding.
#define QVX_CONTROL_CLASS(n, prog, type, safe, w, h, T)                                          \
  {ids::kControls[n - 1].control, "QVXTOOLS1." prog "Ctrl.1", type, ClassKind::Control, 2 * n - 1, n, \
   kControlMiscStatus, safe, safe, w, h, ids::kControls[n - 1].page, &InterfaceOf<T>, &Create<T>}
// A page entry has neither an interface function nor a factory, so code that walks the table must
// test those pointers before calling through them.
#define QVX_PAGE(n, prog, type)                                                                   \
  {ids::kControls[n - 1].page, "QVXTOOLS1." prog "PropPage.1", type, ClassKind::PropertyPage, 2 * n, 0, 0, \
   false, false, 0, 0, nullptr, nullptr, nullptr}

// The table needs a plain function pointer, and each instantiation supplies one for its class. The
// object comes from a bare new, so whoever calls the factory takes it over.
template <class T>
CDispatchObject* Create() { return new T(); }
// The table stores this function, not its result, so filling the table builds no interface;
// ClassInterface runs when the pointer is called.
template <class T>
const CDispatchInterface* InterfaceOf() { return &T::ClassInterface(); }

const CComClassEntry kEntries[] = {
    QVX_CONTROL_CLASS(1, "QVXTool1", "QVXTools.Fretboard Module", true, 500, 200, CQVXTool1Ctrl),
    QVX_CONTROL_CLASS(2, "QVXTool2", "QVXTools.Fretboard", true, 300, 115, CQVXTool2Ctrl),
    QVX_CONTROL_CLASS(3, "QVXTool3", "QVXTools.3 Control", false, 500, 200, CQVXTool3Ctrl),
    // The MIDI file player takes no value from a page (Filename asks the user), so lesson
    // pages may host it too.
    QVX_CONTROL_CLASS(4, "QVXTool4", "QVXTools.4 Control", true, 500, 200, CQVXTool4Ctrl),
    QVX_CONTROL_CLASS(5, "QVXTool5", "QVXTools.5 Control", false, 100, 50, CQVXTool5Ctrl),
    QVX_CONTROL_CLASS(6, "QVXTool6", "QVXTools.6 Control", false, 100, 50, CQVXTool6Ctrl),
    QVX_CONTROL_CLASS(7, "QVXTool7", "QVXTools.7 Control", false, 100, 50, CQVXTool7Ctrl),
    QVX_CONTROL_CLASS(8, "QVXTool8", "QVXTools.Fretboard2 Control", true, 175, 100, CQVXTool8Ctrl),
    QVX_CONTROL_CLASS(9, "QVXTool9", "QVXTools.Scale Name", true, 175, 60, CQVXTool9Ctrl),
    QVX_CONTROL_CLASS(10, "QVXTools10", "QVXTools.10 Control", false, 100, 50, CQVXTools10Ctrl),
    QVX_PAGE(1, "QVXTool1", "QVXTools.Fretboard Module Property Page"),
    QVX_PAGE(2, "QVXTool2", "QVXTools.Fretboard Property Page"),
    QVX_PAGE(3, "QVXTool3", "QVXTools.3 Property Page"),
    QVX_PAGE(4, "QVXTool4", "QVXTools.4 Property Page"),
    QVX_PAGE(5, "QVXTool5", "QVXTools.5 Property Page"),
    QVX_PAGE(6, "QVXTool6", "QVXTools.6 Property Page"),
    QVX_PAGE(7, "QVXTool7", "QVXTools.7 Property Page"),
    QVX_PAGE(8, "QVXTool8", "QVXTools.Fretboard2 Property Page"),
    QVX_PAGE(9, "QVXTool9", "QVXTools.Scale Name Property Page"),
    QVX_PAGE(10, "QVXTools10", "QVXTools.10 Property Page"),
    {ids::kScaleNote, "QVXTools1.ScaleNote", "ScaleNote", ClassKind::Automation, 0, 0, 0, false, false, 0, 0,
     nullptr, &InterfaceOf<CScaleNote>, &Create<CScaleNote>},
    {ids::kQVXScale, "QVXTools1.QVXScale", "QVXScale", ClassKind::Automation, 0, 0, 0, false, false, 0, 0,
     nullptr, &InterfaceOf<CQVXOleScale>, &Create<CQVXOleScale>},
};

#undef QVX_CONTROL
#undef QVX_CONTROL_CLASS
#undef QVX_PAGE

// The entry count is computed from the array, so a new row in kEntries needs no change here.
const CComClassTable kTable = {"QVXTools1", ids::kTypeLib, "QVXTOOLS1Lib", 1, 0,
                               "QVXTools1 ActiveX Control module", "QVXTools1.hlp",
                               kEntries, sizeof kEntries / sizeof kEntries[0]};

}  // namespace

const CComClassTable& ClassTable() { return kTable; }

CString LoadModuleString(UINT id) {
  // Ten ids share one caption and are answered before the table is searched.
  if (id >= 200 && id <= 209) return "General";
  // A number of 0 means the entry has no string, as with the automation objects. Without the first
  // test an id of 0 would match such an entry.
  for (const CComClassEntry& e : kEntries)
    if (e.typeNameString > 0 && static_cast<UINT>(e.typeNameString) == id) return e.typeName;
  return {};
}

}  // namespace qvxtools
