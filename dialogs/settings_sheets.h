#pragma once
// The song's and the program's settings sheets and dialogs, run modally the way their
// commands do; every page applies its own changes.
#include <functional>

class CQVX20Doc;
class QWidget;

// "Track Settings": the settings, instrument and tuning pages, or the tuning page alone.
void RunTrackSettingsSheet(CQVX20Doc& doc, bool tuningPageOnly);
// The track chooser; true after OK, with *track the chosen index.
bool RunSelectTrackDialog(CQVX20Doc& doc, int* track);
void RunTemposDialog(CQVX20Doc& doc);
// "File Information": the song's texts and the defaults for new songs.
void RunFileInformationSheet(CQVX20Doc& doc);
void RunPlaybackSettingsSheet(CQVX20Doc& doc);
void RunPageSetupSheet(CQVX20Doc& doc);
// The stave count of a page (1-based page number).
void RunPageInformationSheet(CQVX20Doc& doc, int page);
// What the program's options change: the note length control and the MIDI device in use.
struct COptionsTarget {
  int* lengthControl = nullptr;
  short midiDevice = -1;
  std::function<void(short device)> switchDevice;
};
void RunOptionsSheet(QWidget* parent, const COptionsTarget& target);
