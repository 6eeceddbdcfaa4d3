#include "app/app_song_services.h"

#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "dialogs/settings_sheets.h"
#include "app/song_transport.h"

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

bool CAppSongServices::RunSelectTrackDialog(CQVX20Doc& doc, int* track) { return ::RunSelectTrackDialog(doc, track); }

void CAppSongServices::RunTrackSettings(CQVX20Doc& doc, bool tuningPageOnly) {
  RunTrackSettingsSheet(doc, tuningPageOnly);
}

void CAppSongServices::RunFileInformation(CQVX20Doc& doc) { RunFileInformationSheet(doc); }

void CAppSongServices::RunPlaybackSettings(CQVX20Doc& doc) { RunPlaybackSettingsSheet(doc); }

void CAppSongServices::RunPageSetup(CQVX20Doc& doc) { RunPageSetupSheet(doc); }

void CAppSongServices::RunTempos(CQVX20Doc& doc) { RunTemposDialog(doc); }

std::unique_ptr<ISongTransport> CAppSongServices::CreateTransport(CQVX20Doc& doc) {
  return std::make_unique<CSongTransport>(doc, MainFrameTransportHost());
}

void InstallAppSongServices() {
  static CAppSongServices services;
  SetSongServices(&services);
}
