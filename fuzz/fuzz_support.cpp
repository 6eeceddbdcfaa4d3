/*
 * Takes a song through layout, drawing, MIDI compiling and a save, read and save again, and aborts
 * when the two saves differ. SetUpProcess has to run before the rest, so that message boxes do not
 * wait and settings go to the scratch folder. That folder carries the process id, which keeps
 * processes running side by side apart.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "midi/qvx_midi.h"
#include "model/bar_info.h"
#include "model/document.h"
#include "model/page_drawing.h"
#include "model/track_base.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/gdi/recording_dc.h"

namespace fuzz {
namespace {
// These limits bound the drawing done per input, however many pages or bars the song has.
constexpr int kPagesDrawn = 3;
constexpr int kBarsDrawn = 24;

std::filesystem::path ScratchFolder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("qvx-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return folder;
}

// Message boxes answer at once, without a word on standard error.
class SilentBoxes : public IMessageBoxService {
public:
  int Show(std::string_view, UINT type, std::string_view) override { return DefaultButton(type); }
};

void DrawBars(CQVX20Doc& doc) {
  CRecordingDC dc;
  for (int t = 0; t < doc.GetTrackCount(); ++t) {
    CTrackBase* track = doc.GetTrack(t);
    if (!track) continue;
    int x = 1000;
    for (int b = 0; b < doc.GetBarCount() && b < kBarsDrawn; ++b) {
      const CBarInfo2* bar = doc.GetBarAt(b);
      track->DrawNotationBar(b, &dc, x, -1000, 0, 1.0f, b > 0 ? TRUE : FALSE);
      track->DrawTabBar(b, &dc, x, -3000, TRUE, 1.0f, b > 0 ? TRUE : FALSE);
      x += bar->GetWidth() + bar->GetLeadInWidth();
      dc.Clear();
    }
  }
}

void DrawPages(CQVX20Doc& doc) {
  const PageRenderSource source = SourceOf(doc);
  for (int p = 0; p < static_cast<int>(source.pages.size()) && p < kPagesDrawn; ++p) {
    CRecordingDC dc(CSize(850, 1100), 100);
    dc.SetMapMode(MM_ISOTROPIC);
    // Maps 1440 twips to 100 pixels with y upwards, so the point (1440, -1440) lands on pixel
    // (100, 100).
    dc.SetWindowExt(1440, -1440);
    dc.SetViewportExt(100, 100);
    DrawLayoutPage(&dc, source, p);
  }
}

void Compile(CQVX20Doc& doc) {
  CQVXMidi midi;
  midi.SetDocument(&doc);
  // Playing with the metronome on, and exporting.
  for (CompileMode mode : {CompileMode::Clicks, CompileMode::NotesOnly}) {
    midi.CompileSong(0, static_cast<int>(mode), true, nullptr);
    midi.GetCollection().Sort(false);
  }
}
}  // namespace

std::vector<std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) {
  // With size 0 the pointer is not used, as it may be null.
  return size ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = ScratchFolder() / name;
  // Truncating matters because names are reused: a shorter input would otherwise keep the tail of
  // the one before. The stream closes on return, so the caller finds a complete file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

void SetUpProcess() {
  static bool done = false;
  if (done) return;
  done = true;
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SetProfilePath((ScratchFolder() / "profile.ini").string());
  // Static because the service is kept by pointer after this function returns.
  static SilentBoxes boxes;
  SetMessageBoxService(&boxes);
}

std::vector<std::uint8_t> SaveSong(CQVX20Doc& doc) {
  CArchive ar;
  doc.Serialize(ar);
  return ar.GetBuffer();
}

void ExerciseSong(CQVX20Doc& doc) {
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  DrawBars(doc);
  DrawPages(doc);
  Compile(doc);
  const std::vector<std::uint8_t> saved = SaveSong(doc);
  CQVX20Doc again;
  try {
    CArchive in(saved);
    again.Serialize(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "a saved song does not read back: %s\n", e.what());
    std::abort();
  }
  // Compares with the first save, not with the fuzzer's input, which may differ from what the
  // program writes.
  if (SaveSong(again) != saved) {
    std::fprintf(stderr, "a saved song reads back to other bytes\n");
    std::abort();
  }
}
}  // namespace fuzz
