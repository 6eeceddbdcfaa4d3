#pragma once
// One bar of the song, shared by all tracks: start and length in ticks, time signature,
// barlines, repeats and endings, its width in the layout, and the symbols placed on it.
// The tracks' events are not owned by bars; a bar finds its own through the song's
// bar/event index.
#include <cstdint>
#include <memory>

#include "model/event.h"
#include "model/symbols/symbol.h"
#include "model/symbols/symbol_list.h"
#include "platform/core/bytestring.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;
class CBarInfo2;
class CKeySignature;
class CQVX20Doc;

enum class BarlineKind : std::uint8_t { Plain = 0, Double = 1, Repeat = 2, Final = 3 };

// Key of the song's bar/event index: bits 0-5 track, 6-7 voice, 8-31 bar.
constexpr std::uint32_t BarEventKey(int bar, int track, int voice) {
  return (static_cast<std::uint32_t>(track) & 0x3F) | ((static_cast<std::uint32_t>(voice) & 0x3) << 6) |
         (static_cast<std::uint32_t>(bar) << 8);
}
// Set in an index value when an event exists at that index; readers mask it off.
constexpr std::uint32_t kBarEventExists = 0x80000000u;

// What a bar asks of the song that holds it; the document provides it.
class CBarContext {
public:
  virtual ~CBarContext() = default;
  virtual int GetBarCount() const = 0;
  virtual CBarInfo2* GetBarAt(int index) const = 0;  // null outside the list
  virtual int GetTrackCount() const = 0;
  // The value stored under a key of the bar/event index; false when the key is absent.
  virtual bool LookupBarEvent(std::uint32_t key, std::uint32_t* value) const = 0;
  // A track's events of one voice; null when there is no such track or voice.
  virtual CEventList* GetVoiceEvents(int track, int voice) const = 0;
  virtual bool IsTablatureTrack(int track) const = 0;
  // Adds an event to the song's selection without clearing it first.
  virtual void SelectEvent(CEvent2* e) = 0;
  // Hands a copy of an event to the copy buffer.
  virtual void AddEventToCopyBuffer(const CEvent2& e) = 0;
};

class CBarInfo2 : public CObject, public CSymbolOwner {
  QVX_DECLARE_CLASS(CBarInfo2, CObject)
public:
  static constexpr std::uint32_t kShownFlag = 0x01;
  static constexpr std::uint32_t kNewBarFlags = 0xE0;  // carried through files, unused
  static constexpr int kNewWidth = 3200;
  static constexpr int kTimeSignatureWidth = 400;
  static constexpr int kWideTimeSignatureWidth = 600;  // a number above 9
  static constexpr int kBarlineWidth = 100;
  static constexpr int kLeadSpace = 200;
  static constexpr int kMaxSymbols = 255;  // the record's count is one byte
  static constexpr int kTrailingBytes = 16;
  // The latest start a bar read from a file keeps (over two million quarter notes), so that
  // tick arithmetic of the compile and the layout stays in range.
  static constexpr std::uint32_t kMaxReadStartTick = 1u << 30;
  static constexpr int kOldRecordSize = 44;
  static constexpr int kEditedVoices = 2;  // bar operations work on voices 0 and 1

  CBarInfo2() = default;
  // Copies timing, time signature, barlines and widths; text, repeat data and endings
  // start cleared; symbols, index and key signature are not copied.
  CBarInfo2(const CBarInfo2& other);
  CBarInfo2& operator=(const CBarInfo2& other);
  ~CBarInfo2() override = default;

  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  std::uint32_t GetStartTick() const { return m_start; }
  void SetStartTick(std::uint32_t tick) { m_start = tick; }
  int GetLength() const { return m_length; }
  void SetLength(int length) { m_length = static_cast<std::uint16_t>(length); }
  std::uint32_t GetEndTick() const { return m_start + m_length; }
  int GetWidth() const { return m_width; }
  void SetWidth(std::uint16_t width) { m_width = width; }
  int GetTimeSignatureWidth() const { return m_tsWidth; }
  std::uint32_t GetBarlines() const { return m_barlines; }
  void SetBarlines(std::uint32_t barlines) { m_barlines = barlines; }
  int GetLeftBarline() const { return m_barlines & 0x0F; }
  int GetRightBarline() const { return (m_barlines >> 4) & 0x0F; }
  std::uint32_t GetFlags() const { return m_flags; }
  CQVX20Doc* GetDocument() const { return m_pDoc; }
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }
  CBarContext* GetContext() const { return m_pContext; }
  void SetContext(CBarContext* context) { m_pContext = context; }
  CKeySignature* GetKeySignature() const { return m_pKeySignature; }
  void SetKeySignature(CKeySignature* key) { m_pKeySignature = key; }
  int GetRepeatCount() const { return m_repeatCount; }
  void SetRepeatCount(int n) { m_repeatCount = static_cast<std::uint8_t>(n); }
  int GetReturnToBar() const { return m_returnTo; }
  void SetReturnToBar(int bar) { m_returnTo = bar; }
  int GetEndings() const { return m_endings; }
  void SetEndings(int mask) { m_endings = static_cast<std::uint8_t>(mask); }
  const CString& GetText() const { return m_text; }
  void SetText(const CString& text) { m_text = text; }
  BOOL IsTimeSignatureShown() const { return (m_flags & kShownFlag) ? TRUE : FALSE; }

  // Time signature.
  BOOL GetTimeSignature(int* numerator, int* denominator) const;
  void SetTimeSignature(int numerator, int denominator);
  void ShowTimeSignature(BOOL show);
  CString GetNumeratorGlyphs() const { return NumberGlyphs(m_numerator); }
  CString GetDenominatorGlyphs() const { return NumberGlyphs(m_denominator); }

  // Layout in layout units from the bar's left edge.
  float GetTickScale() const;
  int GetFirstTickX() const;
  int GetLeadInWidth() const;
  int TickToX(int tick, BOOL absolute) const;
  int GetScaledWidth(float f) const;
  BOOL IsInTimeSignature(int x) const;
  BOOL ContainsTick(std::uint32_t tick) const;
  // "bar:beat:tick" of a song tick, counting bars and beats from 1.
  CString FormatPosition(std::uint32_t tick) const;

  // Repeats and endings.
  CBarInfo2* FindRepeatStart();
  // 0 when the bar has no ending or pass is 0; 1 when it belongs to ending pass; -1 when it
  // belongs to other endings only.
  int TestEnding(int pass) const;

  // The bar's events of one track.
  int FindFirstEvent(int track, int voice) const;
  int CountEvents(int track, int voice) const;
  // Moves the bar's events of a track (all tracks for -1), then the bar, by delta ticks.
  std::uint32_t MoveBy(int delta, int track);
  BOOL HasEventsInBothVoices(int track) const;
  // An event of voice 0 or 1 that is not a rest, on a tablature track.
  BOOL HasNotes(int track) const;
  // Appends the notes of the bar's events of one voice, event by event.
  void CollectNotes(std::vector<CNote2*>* out, int track, int voice) const;
  // Deletes the bar's events of voices 0 and 1 from the track's lists; the song rebuilds
  // its index afterwards.
  int DeleteEvents(int track);
  void SelectEvents(int track);
  // Hands the selected notes of each event of the bar to the copy buffer.
  int CopyEventsToClipboard(int track);
  void RegroupBeams(int track);
  // Strums every event of the bar: +strum on multiples of twice the unit from the bar's
  // start, -strum elsewhere. Unit 0 takes the shortest note (at most an eighth).
  int AutoStrum(int track, int strum, int unit);
  // Swing: notes on the beat last f - 2 ticks, notes half a beat later start f - 60 late
  // and last 118 - f, with f = percent of a beat (percent limited to 0..100).
  int Shuffle(int percent, int unused, int track);
  // The symbol or event part under p (x a tick offset from the bar's start, y in tenths of
  // the string spacing), or null.
  CObject* HitTest(CPoint p, int track);

  // Symbols.
  const CSymbolList& GetSymbols() const { return m_symbols; }
  // Gives s this bar as owner and appends it; null (s left with the caller) when the bar
  // already holds 255.
  CQVXSymbol* AddSymbol(std::unique_ptr<CQVXSymbol>&& s);
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override { return m_symbols.Remove(s); }
  bool ReorderSymbol(CQVXSymbol* s, bool toTop) override { return m_symbols.Reorder(s, toTop); }
  CQVXSymbol* FindSymbol(int type) const { return m_symbols.FindType(type); }
  void ReattachSymbols() { m_symbols.SetOwnerOfAll(this); }
  CPoint GetSymbolAnchor() const override { return {static_cast<int>(m_start), 0}; }

  // The bar record, and the older single-track files' 44-byte record.
  int Write(CArchive& ar) const;
  int Read(CArchive& ar);
  int ReadOld(CArchive& ar);

private:
  static CString NumberGlyphs(int n);
  // Bars from damaged files: a denominator of 0 becomes 4, a length of 0 becomes 480.
  void RepairTiming();
  CEventList* Voice(int track, int voice) const;

  int m_nIndex = 0;
  CQVX20Doc* m_pDoc = nullptr;          // not owned
  CBarContext* m_pContext = nullptr;    // not owned
  CSymbolList m_symbols;
  CKeySignature* m_pKeySignature = nullptr;  // not owned
  std::uint32_t m_start = 0;
  std::uint16_t m_length = 480;
  std::uint8_t m_numerator = 4;
  std::uint8_t m_denominator = 4;
  std::uint32_t m_flags = kNewBarFlags;
  std::uint32_t m_barlines = 0;
  std::uint16_t m_width = kNewWidth;
  std::uint16_t m_tsWidth = kTimeSignatureWidth;
  CString m_text;
  std::uint8_t m_repeatCount = 0;
  std::int32_t m_returnTo = 0;
  std::uint8_t m_endings = 0;
};
