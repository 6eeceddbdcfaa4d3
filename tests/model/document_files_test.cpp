// The song's file commands through services that play the dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <unistd.h>

#include "model/document.h"
#include "model/midi_file_event.h"
#include "model/song_services.h"
#include "model/staff_track.h"
#include "platform/core/archive.h"
#include "platform/core/profile.h"

namespace {
// Plays the user's part in the dialogs: a test sets answer, cancel and read beforehand, then looks
// in proposed and exported for what the document handed over. The one cancel flag serves both the
// Save As and the MIDI dialog.
struct FileServices : CSongServices {
  // The path is filled in even when the dialog is cancelled, so a document that ignored the return
  // value would save under it and be noticed.
  bool AskSaveAsPath(CQVX20Doc&, const CString& p, CString& path) override {
    proposed = p;
    path = answer;
    return !cancel;
  }
  // Only notes the path and writes nothing, so a file that appears on disk came from the
  // document's own save.
  bool ExportMidiFile(CQVX20Doc&, const CString& path) override {
    exported.push_back(path);
    return true;
  }
  bool RunReadMidiDialog(CQVX20Doc&, std::vector<CMidiFileEvent>& events) override {
    events = read;
    return !cancel;
  }
  CString proposed, answer;
  bool cancel = false;
  std::vector<CString> exported;
  std::vector<CMidiFileEvent> read;
};

struct Ui : CCmdUI {
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int) override {}
  void SetText(std::string_view) override {}
  bool enabled = false;
};

// A note-on (status 0x90) of pitch 60 at velocity 100, lasting 120 ticks. The track is narrowed to
// eight bits, so callers must stay within 0 to 255; the largest used here is 200.
CMidiFileEvent OnIn(int track, int tick) {
  CMidiFileEvent e;
  e.m_status = 0x90;
  e.m_data1 = 60;
  e.m_data2 = 100;
  e.m_track = static_cast<std::uint8_t>(track);
  e.m_tick = tick;
  e.m_duration = 120;
  return e;
}

class DocumentFilesTest : public ::testing::Test {
protected:
  // The process id in the directory name keeps parallel runs apart. The profile path and the
  // services are in place before the new song is made, so nothing it does can reach the user's
  // settings or real dialogs.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("qvx-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetProfilePath((dir / "p.ini").string());
    previous = SetSongServices(&services);
    ASSERT_TRUE(doc.OnNewDocument());
  }
  // The services are a member of the fixture, so the previous ones must be put back here, before
  // that member is destroyed and the global pointer would dangle.
  void TearDown() override {
    SetSongServices(previous);
    SetProfilePath("");
    std::filesystem::remove_all(dir);
  }
  int StaffTracks() const {
    int n = 0;
    for (const auto& t : doc.GetTracks()) n += dynamic_cast<const CStaffTrack*>(t.get()) ? 1 : 0;
    return n;
  }
  std::filesystem::path dir;
  FileServices services;
  CSongServices* previous = nullptr;
  CQVX20Doc doc;
};
}  // namespace

// Only the last extension is cut, so "a.b.gxw" gives "a.b", while a title without an extension, or
// with nothing before it, proposes an empty name. The MIDI test is case-sensitive and needs the
// dot: "mid" fails and ".mid" passes.
TEST(DocumentFileNames, SaveAsProposesTheTitleWithoutItsExtensionAndExportsOnlyDotMid) {
  const struct { const char* title; const char* proposed; } names[] = {
      {"Song1.gxw", "Song1"}, {"Untitled", ""}, {"a.b.gxw", "a.b"}, {".gxw", ""}, {"", ""}};
  for (const auto& n : names) EXPECT_EQ(CQVX20Doc::ProposedSaveName(n.title), n.proposed) << n.title;
  const struct { const char* path; bool midi; } paths[] = {
      {"/x/song.mid", true}, {"/x/song.MID", false}, {"/x/song.gxw", false}, {"mid", false}, {".mid", true},
      {"/x/song.midi", false}};
  for (const auto& p : paths) EXPECT_EQ(CQVX20Doc::IsMidiFilePath(p.path), p.midi) << p.path;
}

TEST_F(DocumentFilesTest, SaveAsWritesAMidiFileOrTheSongUnderTheChosenName) {
  doc.SetTitle("Song1.gxw");
  services.answer = (dir / "out.mid").string();
  // A null second argument carries the command out; passing a CCmdUI instead asks for its enabled
  // state.
  doc.OnCmdMsg(cmd::FileSaveAs, nullptr);
  EXPECT_EQ(services.proposed, "Song1");
  EXPECT_EQ(services.exported, std::vector<CString>{services.answer});
  // An export leaves the song's identity alone: title and path stay as they were, and a later save
  // does not go to the MIDI file.
  EXPECT_EQ(doc.GetTitle(), "Song1.gxw");
  EXPECT_TRUE(doc.GetPathName().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mid"));  // the program's exporter writes it

  // The capital extension does not count as MIDI, so this answer takes the song-saving path and
  // renames the document.
  services.answer = (dir / "out.MID").string();
  doc.SetInfoChanged(TRUE);
  doc.OnCmdMsg(cmd::FileSaveAs, nullptr);
  EXPECT_EQ(services.exported.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "out.MID"));
  EXPECT_EQ(doc.GetTitle(), "out.MID");
  EXPECT_EQ(doc.GetPathName(), services.answer);
  EXPECT_FALSE(doc.IsInfoChanged());  // saved: closing does not ask again

  services.cancel = true;
  services.answer = (dir / "other.gxw").string();
  doc.OnCmdMsg(cmd::FileSaveAs, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "other.gxw"));
  EXPECT_EQ(doc.GetTitle(), "out.MID");
}

// Save is available when either condition holds; only the case with neither disables it.
TEST_F(DocumentFilesTest, SaveIsEnabledWhileEditingOrWhenTheInformationChanged) {
  const struct { bool editing, infoChanged, enabled; } cases[] = {
      {true, false, true}, {false, true, true}, {false, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    // ToggleEditing can only flip the state, and the same document runs through all cases, so it
    // is called just when the state differs from the wanted one.
    if (static_cast<bool>(doc.IsEditing()) != c.editing) doc.ToggleEditing();
    doc.SetInfoChanged(c.infoChanged);
    Ui ui;
    ui.m_nID = cmd::FileSave;
    ASSERT_TRUE(doc.OnCmdMsg(cmd::FileSave, &ui));
    EXPECT_EQ(ui.enabled, c.enabled) << c.editing << c.infoChanged;
  }
}

TEST_F(DocumentFilesTest, AttachReplacesTheEventsAndAddsAStaffTrackPerRisingTrackNumber) {
  services.read = {OnIn(1, 0), OnIn(1, 120), OnIn(2, 0), OnIn(3, 0), OnIn(3, 240)};
  doc.OnCmdMsg(cmd::AttachMidi, nullptr);
  // The new song's own track stays at index 0 and the three track numbers add one staff track
  // each, which makes 4. Events of track number 1 are therefore found at index 1.
  EXPECT_EQ(doc.GetTrackCount(), 4);
  EXPECT_EQ(StaffTracks(), 3);
  EXPECT_EQ(dynamic_cast<CStaffTrack*>(doc.GetTrack(1))->GetEvents().size(), 2u);
  EXPECT_EQ(dynamic_cast<CStaffTrack*>(doc.GetTrack(3))->GetEvents().size(), 2u);
  EXPECT_EQ(doc.GetAttachedMidiEvents(), services.read);
  EXPECT_TRUE(doc.IsModified());

  services.read = {OnIn(1, 0), OnIn(2, 60)};
  doc.OnCmdMsg(cmd::AttachMidi, nullptr);
  // Three staff tracks from the first attach plus two from this one. The event list, in contrast,
  // is replaced and not appended to.
  EXPECT_EQ(StaffTracks(), 5);  // the earlier staff tracks stay
  EXPECT_EQ(doc.GetAttachedMidiEvents(), services.read);
  for (int i = 0; i < doc.GetTrackCount(); ++i) EXPECT_EQ(doc.GetTrack(i)->GetIndex(), i);

  // Cancel changes nothing.
  services.cancel = true;
  // One event, unlike the two already attached, so a list replaced in spite of the cancel would
  // show in its size.
  services.read = {OnIn(1, 0)};
  doc.OnCmdMsg(cmd::AttachMidi, nullptr);
  EXPECT_EQ(StaffTracks(), 5);
  EXPECT_EQ(doc.GetAttachedMidiEvents().size(), 2u);
}

TEST_F(DocumentFilesTest, AttachStopsAddingTracksWhereTheTrackIndexEnds) {
  std::vector<CMidiFileEvent> events;
  for (int t = 1; t <= 200; ++t) events.push_back(OnIn(t, t));
  doc.AttachMidiEvents(events);
  // The limit counts the song's first track, leaving kMaxAttachTracks - 1 staff tracks. All but
  // the last of them hold one event, so the last gets 200 - (kMaxAttachTracks - 2).
  EXPECT_EQ(doc.GetTrackCount(), CQVX20Doc::kMaxAttachTracks);
  // The tracks past the limit join the last one added.
  EXPECT_EQ(dynamic_cast<CStaffTrack*>(doc.GetTrack(CQVX20Doc::kMaxAttachTracks - 1))->GetEvents().size(),
            200u - (CQVX20Doc::kMaxAttachTracks - 2));
  EXPECT_EQ(doc.GetAttachedMidiEvents().size(), 200u);
}

TEST(AttachedMidiEvent, ARecordReadsBackWithItsNoteOffInsideTheTickRange) {
  // What the MIDI file reader makes reads back unchanged; a stored tick before the song or a
  // note-off past the last int tick is brought back, so the compile's tick plus duration
  // stays in range.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case { std::int32_t tick, duration, readTick, readDuration; };
  // Two billion plus two billion overflows 32 bits, so the duration is cut to 2147483647 -
  // 2000000000 = 147483647. A negative tick becomes 0 and keeps its duration of 120; a negative
  // duration becomes 0.
  for (const Case& c : {Case{0, 120, 0, 120}, Case{kMax - 120, 120, kMax - 120, 120}, Case{0, kMax, 0, kMax},
                        Case{kMax, 0, kMax, 0}, Case{-5, 120, 0, 120}, Case{kMax, 100, kMax, 0},
                        Case{2000000000, 2000000000, 2000000000, kMax - 2000000000}, Case{100, -50, 100, 0},
                        Case{std::numeric_limits<std::int32_t>::min(), -1, 0, 0}}) {
    CMidiFileEvent e = OnIn(1, c.tick);
    e.m_duration = c.duration;
    CArchive out;
    // The same Serialize works both ways: the default archive stores, and one built on a buffer
    // loads.
    e.Serialize(out);
    CMidiFileEvent read;
    CArchive in(out.GetBuffer());
    read.Serialize(in);
    EXPECT_EQ(read.m_tick, c.readTick) << c.tick << " " << c.duration;
    EXPECT_EQ(read.m_duration, c.readDuration) << c.tick << " " << c.duration;
    EXPECT_EQ(read.m_data1, 60);
  }
}
