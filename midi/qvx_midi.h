#pragma once
// Turns a song into timed MIDI records in the lists of its play context and hands that
// context to the output. Runs on the UI thread only (a long song's bars are compiled on a few
// worker threads that only read the document while the call waits); the output's song
// thread reads the lists, so the caller stops the output before compiling again.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "midi/midi_collection.h"
#include "midi/midi_event.h"
#include "model/bar_info.h"
#include "model/track_base.h"
#include "platform/core/object.h"

class CBarInfo2;
class CEvent2;
class CMidiFileEvent;
class CPitchCurve;
class CQVX20Doc;
class CTempoChange;

// What the compiler needs of the MIDI output: single messages, a reset, stopping, and
// playing a play context on its song thread.
class IMidiPlayOutput : public IShortMessageOut {
public:
  // Plays the context's list on a song thread; the caller has opened the device.
  virtual void PlayCollection(CQVXMidiCollection& context) = 0;
  // Ends playback, waits for the threads, closes the device.
  virtual void Stop() = 0;
  // Every sounding note off.
  virtual void Reset() = 0;
};

// The compile mode of a bar: what its clicks sound like and whether notes go in.
enum class CompileMode : int {
  SilentClicks = 0,  // clicks at velocity 0, beats and notes
  Clicks = 1,        // clicks 127 / 100, beats and notes
  ClicksOnly = 2,    // clicks 127 / 100 without beat positions, no notes
  NotesOnly = 3,     // notes without rests and silent markers, no clicks
};

class CQVXMidi : public CObject {
  QVX_DECLARE_CLASS(CQVXMidi, CObject)
public:
  static constexpr int kTicksPerWhole = 480;
  static constexpr BYTE kClickStatus = 0x99;  // note-on, percussion channel
  static constexpr BYTE kClickNote = 37;
  static constexpr int kClickLength = 15;
  static constexpr BYTE kFirstBeatVelocity = 127, kBeatVelocity = 100;
  static constexpr BYTE kNoteOn = 0x90, kNoteOff = 0x80, kProgramChange = 0xC0, kPitchBend = 0xE0;
  static constexpr BYTE kDeadNoteProgram = 27;
  static constexpr int kDeadNoteLength = 3;
  static constexpr int kDeadNoteOctaveDown = 12;
  static constexpr int kTiedEndShortening = 5;  // a tied note's markers end 5 ticks before its event
  static constexpr int kSecondGrowth = 25;
  static constexpr int kEndlessLoop = -1;
  // What one compile may unroll: about 32 MB of records, bar-by-track visits, ticks.
  static constexpr std::size_t kMaxCompiledRecords = 1'000'000;
  static constexpr std::size_t kMaxBarVisits = 1'000'000;
  static constexpr std::int64_t kMaxRunningTick = std::int64_t{1} << 30;
  // What the user is told once when a compile was cut short.
  static constexpr const char* kCutShortText =
      "The repeats of this song are too long to be played in full. It plays up to where they were cut short.";

  CQVXMidi();

  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }
  CQVX20Doc* GetDocument() const { return m_pDoc; }
  void SetTempo(int microsecondsPerQuarter) { m_collection.m_tempo = microsecondsPerQuarter; }
  void SetNeedsCompile(int flag) { m_needsCompile = flag; }
  int GetNeedsCompile() const { return m_needsCompile; }
  void SetCountIn(int beats, int ticksPerClick);
  CQVXMidiCollection& GetCollection() { return m_collection; }
  const CQVXMidiCollection& GetCollection() const { return m_collection; }
  const std::uint8_t* GetChannelMap() const { return m_channels; }

  // Empties the main list (growth 1000).
  void ClearEvents() { m_collection.ClearMain(CQVXMidiCollection::kMainGrowth); }
  // The song's attached MIDI events at their own ticks; meta events are left out, and an
  // event with a duration gets its note-off (data 2 = 0) that much later.
  void CompileAttachedMidi(const std::vector<CMidiFileEvent>& events);
  void AddTempoChange(const CTempoChange& change);
  // A tempo record straight into the main list.
  void AddTempoEvent(int microsecondsPerQuarter, int tick);
  // The whole song from firstBar in play order, bar after bar from tick 0, each bar in
  // barMode: empties the main list, adds the attached MIDI events (when asked) at their song
  // ticks and each tempo change in its bar wherever that bar plays (the change in force at
  // firstBar at tick 0), takes the song tempo and first lets every track send its channel
  // set-up to setup (none: nothing is sent). Returns false when the song's repeats were cut
  // short: the list then ends where a compile's records or bar visits ran out.
  bool CompileSong(int firstBar, int barMode, bool attachedMidi, IShortMessageOut* setup);
  // At most this many threads for a long song's compile; 0: as many as the machine has, up
  // to eight. The records are the same however many.
  void SetMostCompileThreads(int threads) { m_mostThreads = std::max(threads, 0); }
  // Whether the last compile was cut short.
  bool WasCutShort() const { return m_cutShort; }
  // One bar of every track into the main list, its first tick at runningTick.
  void CompileBar(const CBarInfo2& bar, int runningTick, int mode);
  // One event with its notes; channels from the map of the last track refilled.
  void CompileNote(const CEvent2& event, int trackIndex, int tickOffset, bool toSecondList, int mode);

  // Sorts the main list and plays it from the first record at or after startTick.
  virtual void Play(IMidiPlayOutput& output, int startTick);
  // Compiles the events (song ticks) into the second list and plays it; nothing for none.
  void PlaySelection(IMidiPlayOutput& output, const std::vector<CEvent2*>& events, int mode, int click);
  // The second list again, endlessly.
  void ReplayLoop(IMidiPlayOutput& output);
  // All notes off and pitch bend centred on all sixteen channels.
  void ResetOutput(IMidiPlayOutput& output);

  // Refills the channel map from a track's string channels.
  void LoadChannels(const CTrackBase& track);

private:
  // What a compile reads of each track, found once for all its bars.
  static constexpr std::uint8_t kKeepChannel = 0xFF;  // a string whose channel the track leaves
  struct TrackPlan {
    const CEventList* voices[CBarInfo2::kEditedVoices] = {};
    std::uint8_t channels[CTrackBase::kChannelStrings] = {};
    bool tablature = false;  // a tablature track: its channels are loaded
    bool played = false;     // and not muted
  };
  void PlanTracks();
  // Loads every tablature track's channels into channels, as one bar does.
  void LoadPlanChannels(std::uint8_t channels[CTrackBase::kChannelStrings]) const;
  // next: the bar that plays after this one (may be null), whose events are fetched ahead.
  // Records go to out, notes take their channels from channels, which the tracks refill.
  template <class Out>
  void CompileBarTo(Out& out, std::uint8_t channels[CTrackBase::kChannelStrings], const CBarInfo2& bar,
                    int runningTick, int mode, const CBarInfo2* next) const;
  template <class Out>
  void CompileNoteTo(Out& out, const std::uint8_t channels[CTrackBase::kChannelStrings], const CEvent2& event,
                     int trackIndex, int tickOffset, bool toSecondList, int mode) const;
  void PrefetchBarEvents(const CBarInfo2& bar) const;
  void Add(const MidiEvent& e, bool toSecondList) { m_collection.AddEvent(e, toSecondList); }
  static BYTE ChannelOfString(const std::uint8_t channels[CTrackBase::kChannelStrings], int string) {
    // Strings past the map share the channel of the last mapped string.
    return static_cast<BYTE>(channels[std::clamp(string, 0, CTrackBase::kChannelStrings - 1)] & 0x0F);
  }
  // Adds a curve's pitch-bend series at noteTick and its re-centring no earlier than
  // recentreFloor.
  template <class Out>
  static void AddCurve(Out& out, const CPitchCurve& curve, BYTE channel, int noteTick, int recentreFloor,
                       bool toSecondList);

  CQVX20Doc* m_pDoc = nullptr;  // not owned
  CQVXMidiCollection m_collection;
  int m_needsCompile = 1;
  bool m_cutShort = false;
  int m_mostThreads = 0;
  std::vector<TrackPlan> m_plan;
  std::vector<MidiEventList> m_pieceLists;
  std::uint8_t m_channels[CTrackBase::kChannelStrings] = {0, 1, 2, 3, 4, 5};
};
