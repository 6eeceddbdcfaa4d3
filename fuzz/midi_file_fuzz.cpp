// A MIDI file as File > Import MIDI and Attach MIDI read it: the file's events become a new
// song (drawn, compiled, saved and read again) and are attached to another, which is
// compiled with them and exported as a MIDI file that is read again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "midi/midifile.h"
#include "midi/qvx_midi.h"
#include "model/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string path = fuzz::WriteScratchFile("input.mid", data, size);
  CMidifile control;
  std::vector<CMidiFileEvent> events;
  if (!ReadMidiFile(path, control, events)) return 0;
  PairNoteOffs(events);

  CQVX20Doc imported;
  imported.OnNewDocument();
  imported.ImportMidiEvents(events);
  fuzz::ExerciseSong(imported);

  CQVX20Doc attached;
  attached.OnNewDocument();
  attached.AttachMidiEvents(events);
  fuzz::ExerciseSong(attached);

  CQVXMidi midi;
  midi.SetDocument(&imported);
  midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), true, nullptr);
  const std::string out = fuzz::WriteScratchFile("export.mid", nullptr, 0);
  for (MidiFileType type : {MidiFileType::Type0, MidiFileType::Type1}) {
    CMidifile writer;
    if (!WriteSongMidiFile(writer, out, imported, midi.GetCollection(), type)) continue;
    CMidifile reader;
    std::vector<CMidiFileEvent> again;
    if (!ReadMidiFile(out, reader, again)) {
      std::fprintf(stderr, "an exported MIDI file does not read back\n");
      std::abort();
    }
  }
  return 0;
}
