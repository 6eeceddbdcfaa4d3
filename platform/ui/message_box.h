#pragma once
// The message-box service over QMessageBox, installed by the program.
#include "platform/core/msgbox.h"

class CQtMessageBoxService : public IMessageBoxService {
public:
  CQtMessageBoxService() : m_previous(SetMessageBoxService(this)) {}
  ~CQtMessageBoxService() override { SetMessageBoxService(m_previous); }
  int Show(std::string_view text, UINT type, std::string_view caption) override;

private:
  IMessageBoxService* m_previous;
};
