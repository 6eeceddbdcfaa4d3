// The song's settings commands: they run the program's sheets, which apply themselves.
#include "model/document.h"
#include "model/song_services.h"

// Each handler captures this document, so the map must not run commands after the document is
// gone. No update handlers are registered for these four.
void CQVX20Doc::RegisterSettingsCommands() {
  m_commandMap.On(cmd::FileInformation, [this] { OnFileInformation(); });
  m_commandMap.On(cmd::DocumentSettings, [this] { OnDocumentSettings(); });
  m_commandMap.On(cmd::PageSetup, [this] { OnFilePageSetup(); });
  m_commandMap.On(cmd::Tempos, [this] { OnTempos(); });
}

// Like its three siblings, it sets no modified flag and refreshes no view.
void CQVX20Doc::OnFileInformation() { GetSongServices().RunFileInformation(*this); }

void CQVX20Doc::OnDocumentSettings() { GetSongServices().RunPlaybackSettings(*this); }

void CQVX20Doc::OnFilePageSetup() { GetSongServices().RunPageSetup(*this); }

void CQVX20Doc::OnTempos() { GetSongServices().RunTempos(*this); }
