#pragma once
// The MIDI file player control ("QVXTools.4 Control"): a document-hosting control whose
// frame holds toolbar 271 over the rhythm exercise view. Setting Filename asks the user for
// a MIDI file and loads it.
#include <functional>
#include <string>

#include "controls/activex_doc_control.h"

namespace qvxtools {

class CMidiDoc;
class CMidiView;

class CMidiFrame : public CControlFrame {
protected:
  int OnCreate(CCreateContext& context) override;
};

class CQVXTool4Ctrl : public CActiveXDocControl {
public:
  enum : DISPID { kStart = 1, kStop = 2, kFilename = 3 };
  enum : DISPID { kNoteStartEvent = 1 };

  CQVXTool4Ctrl();
  ~CQVXTool4Ctrl() override;

  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }

  // Asks for a file (the value is not used) and loads it; cancelling changes nothing.
  void SetFilename();
  CMidiDoc* GetMidiDoc() const;
  CMidiView* GetView() const;

  // The open dialog; tests put their own in its place. Empty: cancelled.
  using FilePicker = std::function<std::string(QWidget* parent)>;
  static void SetFilePicker(FilePicker picker);
  static std::string PickMidiFile(QWidget* parent);
};

}  // namespace qvxtools
