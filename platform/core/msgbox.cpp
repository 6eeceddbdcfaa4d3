/*
 * Sends message boxes through one atomic pointer to a service that is not owned here. With null in
 * it, the text goes to standard error as UTF-8 and DefaultButton supplies the answer.
 */
#include "platform/core/msgbox.h"

#include <atomic>
#include <cstdio>

#include "platform/core/bytestring.h"

namespace {
std::atomic<IMessageBoxService*> gService{nullptr};
}

int DefaultButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

IMessageBoxService* SetMessageBoxService(IMessageBoxService* service) { return gService.exchange(service); }

int MessageBoxWithCaption(std::string_view text, std::string_view caption, UINT type) {
  if (IMessageBoxService* s = gService.load()) return s->Show(text, type, caption);
  std::fprintf(stderr, "%s\n", Cp1252ToUtf8(text).c_str());
  return DefaultButton(type);
}

int AfxMessageBox(std::string_view text, UINT type) { return MessageBoxWithCaption(text, "QVX20", type); }

int CCapturingMessageBox::Show(std::string_view text, UINT type, std::string_view) {
  shown.push_back({std::string(text), type});
  // Once the script is used up, DefaultButton takes over: a further MB_YESNO box gets IDYES.
  // Answers appended later are still used.
  if (m_next < answers.size()) return answers[m_next++];
  return DefaultButton(type);
}
