#pragma once
// The program's side of what songs ask of it: program changes through the main frame's
// output, the main frame's copy buffer, its note length and the "Note Length Control"
// setting.
#include "model/song_services.h"

class CAppSongServices : public CSongServices {
public:
  void SendProgramChange(BYTE program, BYTE channel) override;
  int GetLengthControl() const override;
  CClipBuffer* GetCopyBuffer() override;
  int GetNoteDuration() const override;
};

// Installs the program's services for every song (once, at start-up).
void InstallAppSongServices();
