#pragma once
// One time slice of one voice of a tablature track: a chord of notes that start together,
// or a rest. CEvent holds what every event has; CEvent2 is the event the song stores.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/beam_group.h"
#include "model/symbols/symbol.h"
#include "model/symbols/symbol_list.h"
#include "model/theory/duration_word.h"
#include "model/theory/tab_stem.h"
#include "platform/core/geometry.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;
class CDC;
class CEvent2;
class CKeySignature;
class CNote2;
class CQVXTuning;
class CQVX20Doc;
class CTrackBase;

// A voice list of a track: events sorted by start tick, each at a stable address.
using CEventList = std::vector<std::unique_ptr<CEvent2>>;
// A note of an event. Notes are made and freed by the note code (which knows their type);
// the event only holds them, each at a stable address.
using CNotePtr = std::unique_ptr<CNote2, void (*)(CNote2*)>;

class CEvent : public CObject {
  QVX_DECLARE_CLASS(CEvent, CObject)
public:
  static constexpr int kVoiceCount = 4;

  CEvent() = default;
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  virtual void SetVoice(int voice) { m_voice = static_cast<std::uint8_t>(voice); }
  virtual int GetVoice() const { return m_voice; }

  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  CBeamGroup* GetBeamGroup() { return &m_beamGroup; }
  const CBeamGroup* GetBeamGroup() const { return &m_beamGroup; }
  // Where the last drawing put the free end of each stem (read by the beams).
  CPoint GetNotationStemEnd() const { return m_ptNotationStemEnd; }
  void SetNotationStemEnd(CPoint p) { m_ptNotationStemEnd = p; }
  CPoint GetTabStemEnd() const { return m_ptTabStemEnd; }
  void SetTabStemEnd(CPoint p) { m_ptTabStemEnd = p; }

protected:
  int m_nIndex = 0;
  CPoint m_ptNotationStemEnd;
  CPoint m_ptTabStemEnd;
  CBeamGroup m_beamGroup;
  std::uint8_t m_voice = 0;
  CSymbolList m_symbols;
};

class CEvent2 : public CEvent, public CSymbolOwner {
  QVX_DECLARE_CLASS(CEvent2, CEvent)
public:
  static constexpr int kMaxSymbols = 255;  // the record's count is one byte
  static constexpr std::int8_t kDefaultRestPosition = 20;
  static constexpr std::int8_t kHalfRestPosition = 30;
  static constexpr std::uint8_t kStoredRestBits = 0x11;  // bits the reader keeps
  // The latest start an event read from a file keeps: within the longest bar beginning at
  // the latest start a bar read keeps, so rests filled into that bar read back as they were.
  static constexpr std::uint32_t kMaxReadStartTick = (1u << 30) + 0xFFFFu;

  CEvent2();
  explicit CEvent2(CTrackBase* track, CQVX20Doc* doc = nullptr);
  ~CEvent2() override;

  // Copies everything but the track pointer; symbols are cloned for this event.
  CEvent2& operator=(const CEvent2& src);
  // As operator=, but keeps this event's bar index and notation stem.
  void CopySelectionFrom(const CEvent2& src);

  // Duration and time.
  void SetDuration(int ticks);
  int GetDuration() const { return m_duration.GetTicks(); }
  char GetGlyphLetter() const { return m_duration.GetLetter(); }
  bool IsDotted() const { return m_duration.IsDotted(); }
  CDurationWord GetDurationWord() const { return m_duration; }
  void SetDurationWord(CDurationWord w) { m_duration = w; }
  std::uint32_t GetStartTick() const { return m_start; }
  void SetStartTick(std::uint32_t tick) { m_start = tick; }
  std::uint32_t GetEndTick() const { return m_start + static_cast<std::uint32_t>(GetDuration()); }
  int GetDisplayOffset() const { return m_displayOffset; }
  void SetDisplayOffset(int offset) { m_displayOffset = static_cast<std::int16_t>(offset); }
  int GetDisplayTick() const { return static_cast<int>(m_start) + m_displayOffset; }
  // start += delta, not below 0.
  void ShiftStart(int delta);
  BOOL Overlaps(std::uint32_t tick, int length) const;
  BOOL OverlapsEvent(const CEvent2& other, int offset) const;

  // Rests.
  std::uint8_t IsRest() const { return m_rest; }
  void SetRest(BOOL rest);
  void MakeRest(const std::uint32_t& start, std::int16_t ticks);
  int GetRestPosition() const { return m_restPosition; }
  void SetRestPosition(int pos) { m_restPosition = static_cast<std::int8_t>(pos); }
  std::uint8_t GetRestStem() const { return m_restStem; }

  // Notes, sorted by string, at most one per string.
  int GetNoteCount() const { return static_cast<int>(m_notes.size()); }
  CNote2* GetNoteAt(int i) const { return m_notes.at(static_cast<std::size_t>(i)).get(); }
  // The notes' pointers in order (as many as GetNoteCount), for reading them in a row.
  const CNotePtr* GetNoteList() const { return m_notes.data(); }
  void DeleteAllNotes() { m_notes.clear(); }
  // Appends a pointer to each note in order; returns the note count.
  int CollectNotes(std::vector<CNote2*>* out) const;
  // A copy of note goes in by its string; a note on the same string is overwritten.
  CNote2* AddNote(const CNote2& note);
  CNote2* FindNoteOnString(int string) const;
  BOOL HasNoteOnString(int string) const { return FindNoteOnString(string) ? TRUE : FALSE; }
  void DeleteNoteOnString(int string);
  // Removes the selected notes (all with all set); TRUE when none is left or for a rest.
  BOOL DeleteSelectedNotes(BOOL all);
  void SortNotes();
  int GetHighestStaffStep() const;
  int GetLowestStaffStep() const;
  // Spreads the notes' time offsets by step ticks: from the high string down for step >= 0,
  // from the low string up otherwise.
  void SetStrum(int step);
  void SetNotesTimeOffset(int offset);
  void SetNotesDuration(int ticks);
  // Sets the left or right mark of the notes on a string at a fret of the track's tuning.
  BOOL SetFingeringAt(int string, int fret, int character, BOOL right);
  void ApplyKeySignature(const CKeySignature* key);
  // For a rest the band of its rest position; for no notes -1.
  int GetTopString() const;
  int GetBottomString() const;

  // Selection and hit testing.
  int GetSelected() const { return m_selected; }
  // Rests: selects when r spans the rest band (top < 25 and bottom > 35).
  int SelectNotesInRect(int state, const CRect* r);
  int SelectNoteOnString(int state, int string);
  // Moves the display offset, a rest's band, or the selected notes to other strings of the
  // tuning keeping their pitch; the voice list lets the beam follow.
  void MoveSelection(std::int16_t dTicks, int dStrings, const CEventList* voice = nullptr);
  // The symbol under (tick, y) (tick absolute), or null.
  CObject* HitTest(int tick, int y);
  void GetBoundingRect(CRect* out) const;

  // Stems and beams.
  CTabStem& GetTabStem() { return m_tabStem; }
  const CTabStem& GetTabStem() const { return m_tabStem; }
  CTabStem& GetNotationStem() { return m_notationStem; }
  const CTabStem& GetNotationStem() const { return m_notationStem; }
  int GetStemLength(BOOL notation) const { return notation ? m_notationStem.GetLength() : m_tabStem.GetLength(); }
  void ResetTabStemAnchor(int direction);
  void ResetNotationStem();
  std::uint8_t GetBeamNumber() const { return m_beamNumber; }
  void SetBeamNumber(std::uint8_t n) { m_beamNumber = n; }
  // The group this event is drawn in: its own when it has members, else the nearest
  // earlier one in its voice list. Null for a rest.
  CBeamGroup* FindBeamGroup(const CEventList& voice);
  // Bit 0: re-spread the group's tablature stems; bit 1: rebuild its segments.
  void UpdateBeamGroup(int what, const CEventList& voice);

  // Owners and context.
  CTrackBase* GetTrack() const { return m_pTrack; }
  void SetTrack(CTrackBase* track) { m_pTrack = track; }
  // The track's tuning, which the track hands its events.
  const CQVXTuning* GetTuning() const { return m_pTuning; }
  void SetTuning(const CQVXTuning* tuning) { m_pTuning = tuning; }
  CQVX20Doc* GetDocument() const { return m_pDoc; }
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }
  int GetBarIndex() const { return m_barIndex; }
  void SetBarIndex(int bar) { m_barIndex = bar; }
  int GetTrackIndex() const { return m_trackIndex; }
  void SetTrackIndex(int track) { m_trackIndex = track; }

  // Symbols.
  const CSymbolList& GetSymbols() const { return m_symbols; }
  // Gives s this event as owner and appends it; null (s left with the caller) when the
  // event already holds 255.
  CQVXSymbol* AddSymbol(std::unique_ptr<CQVXSymbol>&& s);
  CPoint GetSymbolAnchor() const override { return {GetDisplayTick(), 0}; }
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override { return m_symbols.Remove(s); }

  // Drawing, at x = x0 + (start - originTick + display offset) x scale (the piano roll
  // leaves out the display offset); twips, y upwards. The staff drawings record where the
  // stems end for the beams.
  void DrawTab(int x0, int y0, float scale, int originTick, CDC* dc, int option);
  void DrawNotation(int x0, int y0, float scale, int originTick, CDC* dc, int option);
  void DrawPianoRoll(int x0, int y0, float scale, int originTick, CDC* dc);
  void DrawVelocity(int x0, int y0, float scale, int height, int originTick, CDC* dc);
  // Every note's fret text again where it was last drawn, in colour.
  void DrawNoteTexts(CDC* dc, COLORREF colour);

  // The event record.
  int Write(CArchive& ar) const;
  int Read(CArchive& ar);
  // The older single-track files' event record, converted.
  int ImportOld(CArchive& ar);

private:
  void CopyCommon(const CEvent2& src);
  void CopyNotes(const CEvent2& src, bool selectedOnly);

  std::uint8_t m_rest = 0;
  std::uint8_t m_restStem = 0;
  CTabStem m_tabStem;
  CTabStem m_notationStem;
  CTrackBase* m_pTrack = nullptr;  // not owned
  CQVX20Doc* m_pDoc = nullptr;     // not owned
  const CQVXTuning* m_pTuning = nullptr;  // not owned
  std::vector<CNotePtr> m_notes;
  CDurationWord m_duration;
  std::uint32_t m_start = 0;
  std::int16_t m_displayOffset = 0;
  std::uint8_t m_beamNumber = 0;
  int m_barIndex = -1;
  int m_trackIndex = 0;
  int m_selected = 0;
  std::int8_t m_restPosition = kDefaultRestPosition;
};
