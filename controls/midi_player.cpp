/*
 * Hosts a MIDI document in a control by giving the base class a template that makes the document,
 * the toolbar frame and the view. Writing the Filename property or the default property runs
 * SetFilename, which asks for a path, loads it into the current document and repaints the view.
 * The dispatch table is built once and shared by all instances.
 */
#include "controls/midi_player.h"

#include <QApplication>
#include <QFileDialog>

#include "controls/midi_doc.h"
#include "controls/midi_view.h"
#include "controls/transport_toolbar.h"

namespace qvxtools {

namespace {
// Shared by all controls of the module, and in force until another picker, or an empty one, is
// set.
CQVXTool4Ctrl::FilePicker gPicker;
}

// The toolbar is loaded before RecalcLayout so that the layout can make room for it; -1 fails the
// creation.
int CMidiFrame::OnCreate(CCreateContext& context) {
  if (CControlFrame::OnCreate(context) == -1) return -1;
  if (!LoadToolBar(m_toolBar, kTransportToolBar)) return -1;
  RecalcLayout();
  return 0;
}

CQVXTool4Ctrl::CQVXTool4Ctrl() : CActiveXDocControl("QVXTools.4 Control", CSize(500, 200)) {
  SetDocTemplate(std::make_unique<CControlDocTemplate>(
      [] { return std::make_unique<CMidiDoc>(); }, [] { return new CMidiFrame(); },
      [](QWidget* parent) { return new CMidiView(parent); }));
}

CQVXTool4Ctrl::~CQVXTool4Ctrl() = default;

// The unchecked cast relies on the constructor's template making only CMidiDoc documents; a null
// document stays null.
CMidiDoc* CQVXTool4Ctrl::GetMidiDoc() const { return static_cast<CMidiDoc*>(GetDocument()); }

CMidiView* CQVXTool4Ctrl::GetView() const {
  return GetFrame() ? static_cast<CMidiView*>(GetFrame()->GetActiveView()) : nullptr;
}

void CQVXTool4Ctrl::SetFilePicker(FilePicker picker) { gPicker = std::move(picker); }

std::string CQVXTool4Ctrl::PickMidiFile(QWidget* parent) {
  if (gPicker) return gPicker(parent);
  // Over the window the user works in: the control's own window may be off screen.
  QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : parent;
  return QFileDialog::getOpenFileName(owner, "Open", QString(), "Midi Files (*.mid);;All Files (*)").toStdString();
}

void CQVXTool4Ctrl::SetFilename() {
  // Before the window exists there is no document to load into.
  CMidiDoc* doc = GetMidiDoc();
  if (!doc) return;
  const std::string path = PickMidiFile(GetWindow());
  // The dialog runs its own event loop, so the document can be replaced or closed meanwhile. The
  // old pointer is therefore only compared here, and used after it has matched.
  if (path.empty() || doc != GetMidiDoc()) return;
  doc->LoadMidiFile(path);
  SetModifiedFlag();
  if (CMidiView* view = GetView()) view->update();
}

const CDispatchInterface& CQVXTool4Ctrl::ClassInterface() {
  using T = CQVXTool4Ctrl;
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("_DQVXTool4", "_DQVXTool4Events");
    auto filename = [](T&) { return CVariant::Str(""); };
    auto setFilename = [](T& t, const CVariant&) { t.SetFilename(); return S_OK; };
    CDispatchBuilder<T>(i)
        .Method(kStart, "Start", VarType::Empty, {}, [](T&, const std::vector<CVariant>&, CVariant&) { return S_OK; })
        .Method(kStop, "Stop", VarType::Empty, {}, [](T&, const std::vector<CVariant>&, CVariant&) { return S_OK; })
        .Property(kFilename, "Filename", VarType::BStr, filename, setFilename)
        .Property(DISPID_VALUE, "", VarType::BStr, filename, setFilename)
        .Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {},
                [](T& t, const std::vector<CVariant>&, CVariant&) { t.AboutBox(); return S_OK; })
        .Event(kNoteStartEvent, "NoteStart", {{"Midi", VarType::I2}, {"Time", VarType::I4}});
    return i;
  }();
  return iface;
}

}  // namespace qvxtools
