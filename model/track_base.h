#pragma once
// The base of the song's tracks: kind, name, MIDI channel assignment, volume, program,
// mute, the two staff words and heights, and the whole set of operations the views, the
// page layout, the MIDI compiler and the editing commands call on a track. Here every
// operation does nothing or returns 0; the tablature track gives them their meaning.
#include <cstdint>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;
class CDC;
class CQVX20Doc;
class CQVXTuning;
class CTrackHost;

// A staff word: bit 0 staff shown (read by the tablature bar), bit 1 staff shown (read by
// the layout and the score view), bits 2-15 the signed offset of the staff's top from the
// track's top in twips, bit 19 stems shown.
class CStaffWord {
public:
  static constexpr std::uint32_t kShownBit = 1u << 0;
  static constexpr std::uint32_t kLaidOutBit = 1u << 1;
  static constexpr int kOffsetShift = 2;
  static constexpr std::uint32_t kOffsetMask = 0x3FFFu << kOffsetShift;
  static constexpr std::uint32_t kStemsBit = 1u << 19;
  static constexpr int kDefaultOffset = -900;

  constexpr CStaffWord() = default;
  constexpr explicit CStaffWord(std::uint32_t word) : m_word(word) {}

  constexpr std::uint32_t GetWord() const { return m_word; }
  constexpr bool IsShown() const { return (m_word & kShownBit) != 0; }
  constexpr bool IsLaidOut() const { return (m_word & kLaidOutBit) != 0; }
  constexpr bool AreStemsShown() const { return (m_word & kStemsBit) != 0; }
  constexpr int GetOffset() const {
    const int v = static_cast<int>((m_word & kOffsetMask) >> kOffsetShift);
    return v >= 0x2000 ? v - 0x4000 : v;
  }
  constexpr void SetOffset(int offset) {
    m_word = (m_word & ~kOffsetMask) | ((static_cast<std::uint32_t>(offset) << kOffsetShift) & kOffsetMask);
  }
  constexpr void Set(std::uint32_t bits, bool on) { m_word = on ? (m_word | bits) : (m_word & ~bits); }

private:
  std::uint32_t m_word = 0;
};

// One short MIDI message of a track's channel set-up.
struct ChannelMessage {
  BYTE status = 0;
  BYTE data1 = 0;
  BYTE data2 = 0;
  // Status in the low byte, then data 1, then data 2.
  DWORD Pack() const { return status | (static_cast<DWORD>(data1) << 8) | (static_cast<DWORD>(data2) << 16); }
  bool operator==(const ChannelMessage&) const = default;
};

// Where a track sends its channel set-up: the program's MIDI output.
class IShortMessageOut {
public:
  virtual ~IShortMessageOut() = default;
  virtual void SendShortMessage(BYTE status, BYTE data1, BYTE data2) = 0;
};

class CTrackBase : public CObject {
public:
  enum class Kind : int { Tablature = 0, AttachedMidi = 1 };
  static constexpr int kChannelStrings = 6;  // strings that get a channel of their own
  static constexpr std::uint8_t kDefaultVolume = 100;
  static constexpr std::uint8_t kDefaultProgram = 27;
  static constexpr int kDefaultHeight = -1800;
  static constexpr std::int16_t kDefaultChordNameHeight = -55;
  static constexpr const char* kDefaultName = "Track 1";
  // Channel-set-up status bytes.
  static constexpr BYTE kPitchBend = 0xE0, kProgramChange = 0xC0, kController = 0xB0;
  static constexpr BYTE kVolumeController = 7;

  CTrackBase();
  ~CTrackBase() override = default;
  CTrackBase(const CTrackBase&) = delete;
  CTrackBase& operator=(const CTrackBase&) = delete;

  // Fields.
  Kind GetKind() const { return m_kind; }
  CQVX20Doc* GetDocument() const { return m_pDoc; }
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }
  CTrackHost* GetHost() const { return m_pHost; }
  void SetHost(CTrackHost* host) { m_pHost = host; }
  void SetIndex(int index) { m_index = index; }
  void SetVolume(std::uint8_t volume) { m_volume = volume; }
  void SetMute(std::uint8_t mute) { m_mute = mute; }
  std::uint8_t GetFirstChannel() const { return m_firstChannel; }
  void SetFirstChannel(std::uint8_t channel) { m_firstChannel = channel; }
  void SetHeight(int height) { m_height = height; }
  CStaffWord GetNotationStaff() const { return CStaffWord(m_notationStaff); }
  void SetNotationStaff(CStaffWord w) { m_notationStaff = w.GetWord(); }
  CStaffWord GetTabStaff() const { return CStaffWord(m_tabStaff); }
  void SetTabStaff(CStaffWord w) { m_tabStaff = w.GetWord(); }
  // Nonzero hides the rests of that voice (0-3) on both staffs.
  std::uint8_t GetHideRests(int voice) const { return m_hideRests[voice & 3]; }
  void SetHideRests(int voice, std::uint8_t hide) { m_hideRests[voice & 3] = hide; }
  const CString& GetSecondText() const { return m_secondText; }
  void SetSecondText(const CString& s) { m_secondText = s; }

  // The operations of every track.
  // The index of the first song bar that ends after the tick; -1 when none.
  virtual int FindBarAtTick(std::uint32_t tick) const { return 0; }
  virtual void MakeHammerOn(int voice, int index, int string) {}
  virtual int ToggleSlur(int voice, int index, int string) { return 0; }
  virtual CQVXTuning* GetTuning() { return nullptr; }
  virtual int GetProgram() const { return m_program; }
  virtual int IsMuted() const { return m_mute; }
  virtual int GetHeight() const { return m_height; }
  virtual int GetIndex() const { return m_index; }
  virtual CString GetName() const { return m_name; }
  virtual int GetStringCount() const { return m_stringCount; }
  // Deletes the voice's events with from <= start < to.
  virtual void DeleteEventsInRange(std::uint32_t from, std::uint32_t to, int voice) {}
  virtual int Write(CArchive& ar) { return 1; }
  virtual int Read(CArchive& ar) { return 0; }
  // 1 when an event of length may start at tick in the voice and bar.
  virtual int CanPlaceEvent(std::uint32_t tick, int length, std::uint8_t voice, int bar) { return 0; }
  virtual int AutoBeam(int bar, int voice) { return 0; }
  // Size in tenths of a point for the DC.
  virtual void CreateMusicFont(CDC* dc, int size) {}
  virtual int FillRests(int bar, int voice) { return 0; }
  // One bar of the tablature staff whose top line is at y before the fret-text half height.
  virtual void DrawTabBar(int bar, CDC* dc, int x, int y, BOOL ruler, float scale, BOOL keyChange) {}
  // One bar of the five-line staff whose top line is at y.
  virtual void DrawNotationBar(int bar, CDC* dc, int x, int y, int ignored, float scale, BOOL keyChange) {}
  virtual void DrawPianoRollLane(int bar, CDC* dc, int x, int y, float scale) {}
  virtual void DrawVelocityLane(int bar, CDC* dc, int x, int y, int height, float scale) {}
  virtual int GetVolume() const { return m_volume; }
  // Appends the set-up messages, all at tick 0.
  virtual void AddChannelSetupEvents(std::vector<ChannelMessage>* list) const {}
  virtual void GetStringChannels(std::uint8_t channels[kChannelStrings]) const {}
  virtual void TrimNoteOverlaps() {}
  virtual int FindFirstEventInBar(int voice, int bar) const { return 0; }
  virtual int FindEventAtTick(int voice, std::uint32_t tick) const { return 0; }
  virtual void SetName(const CString& name) {}
  virtual void SetProgram(std::uint8_t program) {}
  virtual void SendChannelSetup(IShortMessageOut* out) const {}
  virtual void RegroupBeamsAllBars() {}
  virtual int GetChordNameHeight() const { return 0; }
  virtual void DeleteAllEvents() {}
  // Event index := position and event track := this track, from position from on.
  virtual void RenumberEvents(int voice, int from) {}

protected:
  std::uint32_t m_notationStaff = 0;
  std::uint32_t m_tabStaff = 0;
  Kind m_kind = Kind::Tablature;
  CQVX20Doc* m_pDoc = nullptr;     // not owned
  CTrackHost* m_pHost = nullptr;   // not owned
  std::uint8_t m_mute = 0;
  std::uint8_t m_volume = kDefaultVolume;
  std::uint8_t m_firstChannel = 0;
  int m_height = kDefaultHeight;
  int m_index = 0;
  std::uint8_t m_hideRests[4] = {0, 0, 0, 0};
  std::uint8_t m_keptA = 0;
  std::int16_t m_chordNameHeight = kDefaultChordNameHeight;
  std::uint8_t m_program = kDefaultProgram;
  CPoint m_keptPoint;
  CString m_name = kDefaultName;
  CString m_secondText;
  std::uint8_t m_stringCount = 0;
  std::uint8_t m_keptB = 0;
};
