#pragma once
// The guitar track: a tuning, the spacing of its tablature lines and four voice lists of
// events, of which voices 1 and 2 are edited, drawn and played and all four are saved.
#include <cstdint>
#include <memory>

#include "model/event.h"
#include "model/theory/tuning.h"
#include "model/track_base.h"
#include "platform/gdi/gdi_objects.h"

class CBarInfo2;

class CTabTrack : public CTrackBase {
public:
  static constexpr int kVoiceCount = CEvent::kVoiceCount;
  static constexpr std::int16_t kDefaultStringSpacing = -150;
  static constexpr CPoint kDefaultKeptPoint{-720, -300};
  static constexpr std::uint8_t kRecordVersion = 2;
  static constexpr int kReservedBytes = 29;
  // The smallest event record: a rest or an event without notes, with no symbols.
  static constexpr std::size_t kMinEventRecordSize = 20;

  CTabTrack();
  ~CTabTrack() override;

  // Stores the document and prepares the voice lists.
  void Init(CQVX20Doc* doc);

  // Voices and events.
  CEventList* GetVoice(int voice);
  const CEventList* GetVoice(int voice) const;
  // The event at a position of a voice; null outside the list.
  CEvent2* GetEvent(int voice, int index) const;
  // Puts e into its voice by start tick (after events that start at the same tick), makes
  // it this track's and renumbers the voice; returns the event.
  CEvent2* InsertEvent(int voice, std::unique_ptr<CEvent2> e);
  // Inserts many events at once, each where InsertEvent would put it; the list is renumbered
  // once.
  void InsertEvents(int voice, std::vector<std::unique_ptr<CEvent2>> events);
  // Deletes e from voice 1 or 2 and returns its position; -1 when it is in neither.
  int RemoveEvent(CEvent2* e);
  // 1 when e, moved later by shift ticks, collides with no event of its voice.
  int CanInsertEvent(CEvent2* e, int shift) const;

  // Tuning and layout.
  const CQVXTuning& GetTrackTuning() const { return m_tuning; }
  void SetTuning(const CQVXTuning& tuning);
  int GetStringSpacing() const { return m_stringSpacing; }
  int GetFretTextHalfHeight() const { return m_fretTextHalfHeight; }
  void SetFretTextHalfHeight(int h) { m_fretTextHalfHeight = h; }
  std::uint8_t GetSingleChannel() const { return m_singleChannel; }
  void SetSingleChannel(std::uint8_t flag) { m_singleChannel = flag; }
  CFont& GetMusicFont() { return m_musicFont; }

  // Overrides of the track operations.
  int FindBarAtTick(std::uint32_t tick) const override;
  void MakeHammerOn(int voice, int index, int string) override;
  int ToggleSlur(int voice, int index, int string) override;
  CQVXTuning* GetTuning() override { return &m_tuning; }
  void DeleteEventsInRange(std::uint32_t from, std::uint32_t to, int voice) override;
  int Write(CArchive& ar) override;
  int Read(CArchive& ar) override;
  int CanPlaceEvent(std::uint32_t tick, int length, std::uint8_t voice, int bar) override;
  int AutoBeam(int bar, int voice) override;
  void CreateMusicFont(CDC* dc, int size) override;
  int FillRests(int bar, int voice) override;
  void DrawTabBar(int bar, CDC* dc, int x, int y, BOOL ruler, float scale, BOOL keyChange) override;
  void DrawNotationBar(int bar, CDC* dc, int x, int y, int ignored, float scale, BOOL keyChange) override;
  void DrawPianoRollLane(int bar, CDC* dc, int x, int y, float scale) override;
  void DrawVelocityLane(int bar, CDC* dc, int x, int y, int height, float scale) override;
  void AddChannelSetupEvents(std::vector<ChannelMessage>* list) const override;
  // Channels stay within 0-15: a channel past 15 wraps round to 0.
  void GetStringChannels(std::uint8_t channels[kChannelStrings]) const override;
  void TrimNoteOverlaps() override;
  int FindFirstEventInBar(int voice, int bar) const override;
  int FindEventAtTick(int voice, std::uint32_t tick) const override;
  void SetName(const CString& name) override { m_name = name; }
  void SetProgram(std::uint8_t program) override { m_program = program; }
  void SendChannelSetup(IShortMessageOut* out) const override;
  void RegroupBeamsAllBars() override;
  int GetChordNameHeight() const override { return m_chordNameHeight; }
  void DeleteAllEvents() override;
  void RenumberEvents(int voice, int from) override;

private:
  CBarInfo2* Bar(int index) const;
  std::vector<ChannelMessage> ChannelSetup() const;

  CQVXTuning m_tuning;
  std::int16_t m_stringSpacing = kDefaultStringSpacing;
  CEventList m_voices[kVoiceCount];
  CFont m_musicFont;
  std::uint8_t m_singleChannel = 0;
  int m_fretTextHalfHeight = 0;
};
