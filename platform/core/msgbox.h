#pragma once
// Message boxes through one service: the UI installs a real one, tests a capturing one.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_TYPEMASK = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxService {
public:
  virtual ~IMessageBoxService() = default;
  // text and caption are 8-bit program text; returns the button pressed.
  virtual int Show(std::string_view text, UINT type, std::string_view caption) = 0;
};

// Installs a service and returns the previous one (null: the default, which writes the
// text to standard error and answers with the first button).
IMessageBoxService* SetMessageBoxService(IMessageBoxService* service);
int AfxMessageBox(std::string_view text, UINT type = MB_OK);
int MessageBoxWithCaption(std::string_view text, std::string_view caption, UINT type = MB_OK);
// The first button of a box type: what a box answers when nobody can press one.
int DefaultButton(UINT type);

// For tests: records every box and answers from a script (then with the first button).
class CCapturingMessageBox : public IMessageBoxService {
public:
  CCapturingMessageBox() : m_previous(SetMessageBoxService(this)) {}
  ~CCapturingMessageBox() override { SetMessageBoxService(m_previous); }
  int Show(std::string_view text, UINT type, std::string_view caption) override;

  struct Box {
    std::string text;
    UINT type;
  };
  std::vector<Box> shown;
  std::vector<int> answers;  // used in order

private:
  IMessageBoxService* m_previous;
  std::size_t m_next = 0;
};
