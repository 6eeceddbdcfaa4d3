#pragma once
// A chord diagram: a grid of six strings and frets with a dot, finger or mark for each
// string, the chord's name above it and a nut or a position label. Placed on pages and
// bars, and the unit the chord library stores, plays and drags out.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/graphic.h"
#include "platform/core/bytestring.h"

class CEvent2;
class CQVXTuning;

// One string of a chord: the note that sounds (0 = not played), the finger that frets it
// (a character, 0 = none), a byte kept at 0, and which of the four spellings names the note.
struct ChordString {
  std::uint8_t note = 0;
  char finger = 0;
  std::uint8_t kept = 0;
  std::int8_t spelling = 0;
  bool operator==(const ChordString&) const = default;
};

class CQVXChord : public CQVXGraphic {
  QVX_DECLARE_CLASS(CQVXChord, CQVXGraphic)
public:
  static constexpr int kStringCount = 6;
  static constexpr int kStringRecordSize = 4;
  static constexpr std::size_t kFixedRecordSize = 50;
  static constexpr int kFixedNameBytes = 12;
  static constexpr int kSide = 900;
  static constexpr int kLowestFretStart = 25;
  static constexpr std::uint8_t kPlayVelocity = 100;
  static constexpr int kPlayTicks = 120;

  // Dot and finger styles.
  enum class Style : std::uint8_t { Dots = 0, FingersBelow = 1, FingersBeside = 2, FingersOnly = 3, FingersInDots = 4 };

  CQVXChord();
  ~CQVXChord() override;

  // Draws at (x, y), scale 1, in the given tuning instead of the track's.
  void DrawWithTuning(CDC* dc, int x, int y, const CQVXTuning* tuning);

  void SetDocument(CQVX20Doc* doc) override { m_pDocument = doc; }
  void SetOwnerDocument(CQVX20Doc* doc) { m_pDocument = doc; }
  CQVX20Doc* GetDocument() const { return m_pDocument; }

  CString GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  std::uint8_t GetFamily() const { return m_family; }
  void SetFamily(std::uint8_t family) { m_family = family; }
  const CQVXTuning* GetTuningOverride() const { return m_pTuningOverride; }
  std::uint8_t GetBaseFret() const { return m_baseFret; }
  void SetBaseFret(std::uint8_t fret) { m_baseFret = fret; }
  std::uint8_t GetStyle() const { return m_style; }
  void SetStyle(std::uint8_t style) { m_style = style; }
  int GetStringCount() const { return m_stringCount; }
  const std::vector<ChordString>& GetStrings() const { return m_strings; }
  // Ignored for a string the chord does not have.
  void SetString(int string, const ChordString& s);

  // The string's note minus the open note of the track's tuning (the override is not
  // consulted); 0 for a string the chord does not have.
  int GetStringFret(int string) const;
  // The lowest fret of the played strings; -1 when none is played.
  int GetLowestFret() const;
  // Moves every played string by the semitones (8-bit arithmetic); returns GetLowestFret.
  int Transpose(int semitones);
  // Sounds the played strings together for a quarter note through the preview output.
  void Play() const;
  // The event a drop on the music inserts: one note per played string, its finger as the
  // left-hand mark.
  std::unique_ptr<CEvent2> MakeEvent(CQVX20Doc* doc, int duration) const;
  // Hands MakeEvent's event to the document's note insertion; returns 1.
  int InsertNotesAt(CQVX20Doc* doc, int duration);

  int EditProperties(int x, int y, CWnd* parent) override;
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  void CopyFrom(const CQVXSymbol& other) override;
  // Keeps the diagram square, extending downwards.
  void SetSize(CSize size) override;
  // Position plus size; on a bar the size is converted to ticks and tenths. Never anchored.
  CRect GetRect(BOOL withAnchor) const override;

  // Symbol record: header, body, a trailing zero byte.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;
  // Library record: the body alone.
  int WriteLibraryRecord(CArchive& ar) const;
  int ReadLibraryRecord(CArchive& ar);
  // The 50-byte record of older libraries and songs; style, value C and byte D stay.
  virtual int ReadFixedRecord(CArchive& ar);

  // The "QVX_CHORD" drag payload: exactly one symbol record.
  std::vector<std::uint8_t> WriteDragPayload() const;
  // The chord of a payload; bad data (the archive's exception) when the payload does not
  // start with a chord's record. Bytes after the record are ignored.
  static std::unique_ptr<CQVXChord> ReadDragPayload(const std::vector<std::uint8_t>& payload);

  // The chord edit dialog, installed by the dialog layer; it writes its result back with
  // CopyFrom. Until one is installed editing changes nothing.
  using EditHook = void (*)(CQVXChord& chord, CQVX20Doc* doc);
  static EditHook SetEditHook(EditHook hook);
  // The document's note insertion at the current track's and voice's insert position.
  using InsertHook = void (*)(CQVX20Doc* doc, std::unique_ptr<CEvent2> event);
  static InsertHook SetInsertHook(InsertHook hook);

  // The kept fields, carried by the records and by CopyFrom.
  std::uint8_t m_keptA = 0;
  std::uint8_t m_keptB = 0;
  std::int32_t m_keptC = 0;
  std::uint8_t m_keptD = 0;
  std::uint8_t m_keptE = 0;
  std::array<std::uint8_t, 4> m_keptF{};
  std::array<std::uint8_t, 5> m_keptG{};

private:
  // The tuning GetStringFret counts from: the track's (0-127), else, also for a track the
  // song does not have, the document's.
  const CQVXTuning& TrackTuning() const;
  // The tuning the drawing uses: the override, else TrackTuning.
  const CQVXTuning& DrawingTuning() const;
  bool HasPlayedString() const;
  // Commits nothing until the whole body (and the symbol record's trailing zero) is read.
  void ReadBody(CArchive& ar, bool trailingByte);
  void WriteBody(CArchive& ar) const;

  const CQVXTuning* m_pTuningOverride = nullptr;  // not owned; set only while drawing
  CString m_name;
  std::uint8_t m_stringCount = kStringCount;
  std::vector<ChordString> m_strings;
  std::uint8_t m_family = 0;
  std::uint8_t m_baseFret = 0;
  std::uint8_t m_style = 0;
  CQVX20Doc* m_pDocument = nullptr;  // not owned
};
