#pragma once
// One note of a tablature event: its string and the MIDI pitch it sounds, its place and
// length in time, dynamics, the link to the next note on its string, two fingering marks,
// a slide and a bend curve, and the symbols placed on it. The fret is not stored: it is
// the pitch minus the open note of the string in the track's tuning.
#include <cstdint>

#include "model/event.h"
#include "model/finger.h"
#include "model/note_preview.h"
#include "model/symbols/symbol.h"
#include "model/symbols/symbol_list.h"
#include "model/theory/bend_curve.h"
#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "res/command_ids.h"

class CArchive;
class CBarInfo2;
class CDC;
class CKeySignature;
class CQVXTuning;

// How a note is linked to the next note on its string.
enum class LinkKind : std::uint8_t {
  Plain = 0,
  TieStart = 1,
  TieEnd = 2,
  TieMiddle = 3,
  HammerOnUp = 4,    // hammer-on or pull-off start, second note higher
  HammerOnDown = 5,  // hammer-on or pull-off start, second note not higher
  SlurStart = 6,
  SlurMiddle = 7,
  LinkEnd = 8,       // end of a slur, hammer-on or pull-off
  Special = 100,     // only version-1 song records carry it
};

// The toolbar commands that put a mark on a note; a note keeps the command's id as its mark.
enum MarkCommand : int {
  kMarkDownStroke = cmd::StrokeDown,
  kMarkUpStroke = cmd::StrokeUp,
  kMarkPickThumb = cmd::PickThumb,
  kMarkPickMiddle = cmd::PickMiddle,
  kMarkPickIndex = cmd::PickIndex,
  kMarkPickRing = cmd::PickRing,
  kMarkPickPinky = cmd::PickPinky,
  kMarkRasguedo = cmd::Rasgueado,
  kMarkFretIndex = cmd::FretIndex,  // to FretThumb: fret-hand "1" to "5"
  kMarkFretThumb = cmd::FretThumb,
  kMarkTapIndex = cmd::TapIndex,    // to TapPinky
  kMarkTapThumb = cmd::TapThumb,
};

class CNote2 : public CObject, public CSymbolOwner {
  QVX_DECLARE_CLASS(CNote2, CObject)
public:
  static constexpr int kMinDuration = 1;
  static constexpr int kMaxDuration = 32000;
  static constexpr int kDefaultDuration = 120;
  static constexpr int kDefaultVelocity = 100;
  static constexpr char kDeadMark = 'x';
  static constexpr int kDeadPreviewPitch = 28;
  static constexpr int kMaxSymbols = 255;  // the record's count is one byte
  static constexpr int kMinRecordSize = 30;
  static constexpr std::size_t kOldRecordSize = 18;
  static constexpr unsigned char kNaturalGlyph = 250;
  static constexpr unsigned char kSharpGlyph = 251;
  static constexpr unsigned char kFlatGlyph = 252;
  enum Side { kLeftMark = 0, kRightMark = 1 };

  CNote2();
  explicit CNote2(int string);
  CNote2(const CNote2& other);
  CNote2& operator=(const CNote2& other);
  ~CNote2() override;

  // An event's note, freed by the note code.
  static CNotePtr Make(int string = 0);

  // Fields.
  int GetString() const { return m_string; }
  void SetString(int string) { m_string = static_cast<std::uint8_t>(string & 0x0F); }
  int GetMidiNote() const { return m_midiNote; }
  // Stores the pitch and spells it in the key; without a key, in the key signature of the
  // document in force at the event's bar (when the event lies in a bar).
  void SetMidiNote(int note, const CKeySignature& key);
  void SetMidiNote(int note);
  void SetMidiNoteRaw(int note) { m_midiNote = static_cast<std::uint8_t>(note); }
  int GetTimeOffset() const { return m_timeOffset; }
  void SetTimeOffset(int offset) { m_timeOffset = static_cast<std::int8_t>(offset); }
  int GetDuration() const { return m_duration; }
  void SetDuration(int ticks);
  int GetVelocity() const { return m_velocity; }
  void SetVelocity(int v);
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = static_cast<std::uint8_t>(kind); }
  int GetInstrument() const { return m_instrument; }
  void SetInstrument(int programPlusOne) { m_instrument = static_cast<std::uint8_t>(programPlusOne); }
  // The stored byte: the pitch to sound instead + 1, 0 for none.
  int GetAlternateMidiNote() const { return m_alternate; }
  void SetAlternateMidiNote(int b) { m_alternate = static_cast<std::uint8_t>(b); }
  char GetDeadMark() const { return m_deadMark; }
  bool IsDead() const { return m_deadMark == kDeadMark; }
  // Dead notes last one tick; a note made live again lasts its event's duration - 2.
  void SetDeadMark(char c);
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF c) { m_color = c; }
  int GetStaffStep() const { return m_staffStep; }
  int GetSpellingKind() const { return m_spellingKind; }
  std::uint8_t GetKeptByte() const { return m_kept; }
  void SetKeptByte(std::uint8_t b) { m_kept = b; }
  int GetSelected() const { return m_selected; }
  void SetSelected(int state) { m_selected = state; }
  // While it sounds in playback its fret text is drawn red, as a selected note's is.
  void SetSounding(bool on) { m_sounding = on; }
  bool IsSounding() const { return m_sounding; }

  CEvent2* GetEvent() const { return m_pEvent; }
  void SetEvent(CEvent2* event) { m_pEvent = event; }
  CQVX20Doc* GetDocument() const { return m_pEvent ? m_pEvent->GetDocument() : nullptr; }
  int GetBarIndex() const { return m_pEvent ? m_pEvent->GetBarIndex() : -1; }
  virtual int GetAbsoluteStart() const;
  int GetEndTick() const { return GetAbsoluteStart() + m_duration; }

  // Curves.
  virtual BOOL HasSlide() const { return m_slide.HasPoints(); }
  virtual BOOL HasBend() const { return m_bend.HasPoints(); }
  CBendCurve& GetBendCurve() { return m_bend; }
  const CBendCurve& GetBendCurve() const { return m_bend; }
  CSlideCurve& GetSlideCurve() { return m_slide; }
  const CSlideCurve& GetSlideCurve() const { return m_slide; }
  void SetBendPoints(int count, const BendPoint* points) { m_bend.SetPoints(count, points); }
  void SetSlidePoints(int count, const BendPoint* points) { m_slide.SetPoints(count, points); }
  // Replaces the bend curve by a shape (0 up, 1 up and release, 2 and 3 release) over the
  // note's duration; a bend that starts low retunes the note with the alternate pitch.
  void GenerateBendCurve(int shape, int range, int base);

  // Frets. GetFret uses the event's tuning; an event without one gives the fret of the
  // last fret-text update or tablature drawing.
  int GetFret() const;
  std::uint8_t GetFretByte() const { return static_cast<std::uint8_t>(GetFret()); }
  int FretFromOpenNote(std::uint8_t openNote) const { return m_midiNote - openNote; }
  CString FormatFret(std::uint8_t openNote) const;
  CString GetFretText() const { return m_fretText; }
  // Fret and fret text from the tuning's note of the note's string; a string the tuning
  // does not have gives the fret of an open note 0.
  void UpdateFretText(const CQVXTuning& tuning);
  // Moves the note to the nearest string below (direction < 0) or above (> 0) that can
  // play its pitch and is free in its event; 1 when moved.
  int MoveToString(const CQVXTuning& tuning, int direction);
  // The same with the event's tuning; 0 without one.
  int MoveToString(int ignored, int direction);
  // Sets the selection of this note's string in its event.
  void Select(int state);

  // Spelling.
  void Respell(const CKeySignature& key);
  // A sharp becomes the flat spelling and a flat the sharp one; others stay.
  CString RespellEnharmonic();

  // Marks.
  void ApplyMarkCommand(int command, int showState);
  void SetFingering(char mark, int showState, const CString& side);
  CQVXFinger& GetFingering(const CString& side);
  CQVXFinger& GetMark(Side side) { return side == kRightMark ? m_rightMark : m_leftMark; }
  const CQVXFinger& GetMark(Side side) const { return side == kRightMark ? m_rightMark : m_leftMark; }
  // The glyphs of the fretting-hand and picking-hand marks (strokes as 208 and 207).
  unsigned char GetLeftFingerGlyph() const { return m_leftMark.GetGlyph(); }
  unsigned char GetRightFingerGlyph() const { return m_rightMark.GetGlyph(); }
  void SetMarkState(int showState, int side);

  // Symbols, anchored at (absolute start, string x 10).
  const CSymbolList& GetSymbols() const { return m_symbols; }
  // Gives s this note as owner and appends it; null (s left with the caller) when the
  // note already holds 255.
  CQVXSymbol* AddSymbol(std::unique_ptr<CQVXSymbol>&& s);
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override { return m_symbols.Remove(s); }
  CPoint GetSymbolAnchor() const override { return {GetAbsoluteStart(), m_string * 10}; }
  bool ReorderSymbol(CQVXSymbol* s, bool toFront) override { return m_symbols.Reorder(s, toFront); }
  // The first shown mark or symbol whose box holds (x, y - 10 x string).
  CQVXSymbol* HitTestMarks(int x, int y);

  // "Start: 1:2:060  Offset: 0  Length: 120", the start counted in the event's bar.
  CString FormatPosition(const CBarInfo2& bar) const;

  // Preview on the program's MIDI output; start plays the list (an event passes it with
  // its last note so that a chord sounds as one list).
  // The pitch is raised by the transpose of the event's tuning.
  void Play(BOOL start) const;
  // The records a preview adds, with the tuning's transpose.
  std::vector<NotePreviewEvent> GetPreviewEvents(int transpose) const;
  // A number that names this note while it exists; FromSerial gives the note or null.
  std::uint64_t GetSerial() const { return m_serial; }
  static CNote2* FromSerial(std::uint64_t serial);

  // Drawing. The tablature takes the caller's font and alignment for the fret text.
  void DrawTab(int x, int y, const float* tickScale, CDC* dc, std::uint8_t openNote, int grey);
  // The fret text again at the last drawn place (lights a playing note).
  void DrawFretText(CDC* dc);
  CPoint GetDrawnPosition() const { return m_ptDrawn; }
  void DrawNotationHead(const CPoint* pos, const float* scale, CDC* dc, const CString* headGlyph, int grey);
  void DrawPianoRollCell(int x, int y, const float* tickScale, CDC* dc, std::uint8_t openNote);
  void DrawPianoRollBar(CDC* dc, COLORREF fill, BOOL recomputeWidth);
  CRect GetRollBox() const { return m_rollBox; }

  // The note record; returns 1.
  virtual int Write(CArchive& ar) const;
  int Read(CArchive& ar);
  // The version-1 note record (18 bytes); returns 1.
  int ReadOld(CArchive& ar);

private:
  void CopyFields(const CNote2& other);

  // What playback reads first, together at the start: a long song compiles from memory.
  std::uint64_t m_serial = 0;
  std::uint8_t m_string = 0;
  std::uint8_t m_midiNote = 0;
  std::int8_t m_timeOffset = 0;
  std::uint8_t m_velocity = kDefaultVelocity;
  std::uint16_t m_duration = kDefaultDuration;
  std::uint8_t m_kind = 0;
  std::uint8_t m_instrument = 0;
  std::uint8_t m_alternate = 0;
  char m_deadMark = 0;
  CSlideCurve m_slide;
  CBendCurve m_bend;
  CPoint m_ptDrawn;
  CRect m_rollBox;
  float m_rollScale = 0;
  int m_fret = 0;
  CString m_fretText = "0";
  CEvent2* m_pEvent = nullptr;  // not owned
  COLORREF m_color = 0;
  std::uint8_t m_staffStep = 0;
  std::int8_t m_spellingKind = 0;
  CQVXFinger m_leftMark;
  CQVXFinger m_rightMark;
  std::uint8_t m_kept = 0;
  CSymbolList m_symbols;
  int m_selected = 0;
  bool m_sounding = false;  // not stored
};
