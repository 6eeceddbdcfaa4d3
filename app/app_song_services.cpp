#include "app/app_song_services.h"

#include "app/main_frame.h"
#include "app/qvx20_app.h"

namespace {
CMainFrame* MainFrame() {
  CQVX20App* app = GetQVX20App();
  return app ? app->GetMainFrame() : nullptr;
}
}  // namespace

void CAppSongServices::SendProgramChange(BYTE program, BYTE channel) {
  if (CMainFrame* frame = MainFrame()) frame->SendProgramChange(program, channel);
}

int CAppSongServices::GetLengthControl() const { return gLengthControl; }

CClipBuffer* CAppSongServices::GetCopyBuffer() {
  CMainFrame* frame = MainFrame();
  return frame ? &frame->GetClipBuffer() : nullptr;
}

int CAppSongServices::GetNoteDuration() const {
  CMainFrame* frame = MainFrame();
  return frame ? frame->GetNoteDuration() : CSongServices::GetNoteDuration();
}

void InstallAppSongServices() {
  static CAppSongServices services;
  SetSongServices(&services);
}
