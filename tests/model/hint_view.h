#pragma once
// A view attached to a document that only records the update hints it receives; it answers
// to the score view's class name so FindView finds it.
#include <vector>

#include "platform/ui/document.h"

class HintView : public CViewLink {
public:
  const char* GetRuntimeClassName() const override { return "CQVX20View"; }
  void OnUpdate(CViewLink*, LPARAM hint, CObject*) override { hints.push_back(hint); }
  CCmdTarget* GetParentFrameTarget() const override { return nullptr; }
  bool SendCommandToFrame(UINT) override { return true; }
  void CloseParentFrame() override {}
  void DetachDocument() override {}
  std::vector<LPARAM> hints;
};
