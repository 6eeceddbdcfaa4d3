/*
 * Takes the chord symbol through its whole life: bytes are loaded from an archive into a
 * CQVXChord, which is then written back, drawn on a recording device, transposed, played or turned
 * into notes. Much of it starts from one shared record or from a chord with a single fretted
 * string, so expected values can be traced by hand. Where coordinates are compared, the page
 * mapping is set before drawing, and the recorded calls are then queried along with the device
 * state captured at each call. Tests that replace a shared hook or the preview output keep the
 * previous one and put it back.
 */
#include "model/chord.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/note_preview.h"
#include "model/tab_track.h"
#include "model/theory/tuning.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"
#include "symbol_recorder.h"

namespace {
// Type 7 at (100, -200), 900 by -900, char 0, track 2; body: A 1, B 2, family 3, style 4,
// base fret 5, C 0x12345678, name "Am", D 6, E 7, F "abc", six strings; a trailing zero.
const std::vector<std::uint8_t> kSymbolRecord = ByteList({
    7, 100, 0, 0x38, 0xFF, 0x84, 0x03, 0x7C, 0xFC, 0, 2, 0,  // header
    1, 2, 3, 4, 5, 0x78, 0x56, 0x34, 0x12,                   // A B family style base C
    2, 'A', 'm', 6, 7, 'a', 'b', 'c', 0,                      // name D E F
    6, 64, '0', 0, 0, 60, '1', 0, 1, 57, '2', 0, 2, 52, '3', 0, 3, 45, 'T', 0, 0, 0, 0, 0, 0,
    0});
// One byte of type, eight for x, y, width and height as 16-bit little-endian values, then char,
// track and a zero. Body offsets count from here.
constexpr std::size_t kHeader = 12;

// The page mapping: twips, y up, device = (x, -y).
void PageMapping(CDC& dc) {
  // The mode comes first because GDI ignores window and viewport extents in its fixed mapping
  // modes.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, -1);
  dc.SetViewportExt(1, 1);
}

// Every grid line and every stroke of a cross is a separate two-point polyline, so the count tells
// what was drawn: 12 for the grid, two more per cross.
std::vector<CRecordedCall> Lines(const CRecordingDC& dc) { return dc.Find("Polyline"); }

// The one played string carries finger character '2'. The other five keep note 0, which means not
// played; they are crossed out once some string is played.
std::unique_ptr<CQVXChord> OneStringChord(std::uint8_t baseFret, int string, std::uint8_t note) {
  auto c = std::make_unique<CQVXChord>();
  c->SetName("G");
  c->SetBaseFret(baseFret);
  c->SetString(string, {note, '2', 0, 0});
  return c;
}

struct CapturingOutput : INotePreviewOutput {
  std::vector<NotePreviewEvent> events;
  int plays = 0;
  void AddEvent(const NotePreviewEvent& e) override { events.push_back(e); }
  void PlayList() override { ++plays; }
};
}  // namespace

TEST(Chord, SymbolRecordReadsAndWritesEveryByte) {
  CArchive in(kSymbolRecord);
  // The type byte is read before Load, since it decides which object to create. Save writes it
  // again, so the output can be compared with the whole record.
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXChord");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  auto* c = static_cast<CQVXChord*>(s.get());
  EXPECT_EQ(c->GetName(), "Am");
  EXPECT_EQ(c->GetPosition(FALSE), CPoint(100, -200));
  EXPECT_EQ(c->GetTrack(), 2);
  EXPECT_EQ(c->GetFamily(), 3);
  EXPECT_EQ(c->GetStyle(), 4);
  EXPECT_EQ(c->GetBaseFret(), 5);
  EXPECT_EQ(c->m_keptC, 0x12345678);
  EXPECT_EQ(c->m_keptD, 6);
  EXPECT_EQ(c->m_keptE, 7);
  // Index 0 is the highest string. The notes run 64, 60, 57, 52, 45, 0, so the last string is not
  // played.
  ASSERT_EQ(c->GetStrings().size(), 6u);
  EXPECT_EQ(c->GetStrings()[1], (ChordString{60, '1', 0, 1}));
  EXPECT_EQ(c->GetStrings()[4], (ChordString{45, 'T', 0, 0}));
  CArchive out;
  c->Save(out);
  EXPECT_EQ(out.GetBuffer(), kSymbolRecord);

  // The library record is the body alone.
  const std::vector<std::uint8_t> body(kSymbolRecord.begin() + kHeader, kSymbolRecord.end() - 1);
  CArchive lib;
  c->WriteLibraryRecord(lib);
  EXPECT_EQ(lib.GetBuffer(), body);
  CQVXChord fromLib;
  CArchive libIn(body);
  EXPECT_EQ(fromLib.ReadLibraryRecord(libIn), 1);
  EXPECT_TRUE(libIn.AtEnd());
  EXPECT_EQ(fromLib.GetStrings(), c->GetStrings());
  EXPECT_EQ(fromLib.GetName(), "Am");
}

// The payload has the layout of a saved symbol, type byte and trailing zero included. Bytes after
// the record are ignored.
TEST(Chord, DragPayloadIsOneChordRecord) {
  auto c = CQVXChord::ReadDragPayload(kSymbolRecord);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetName(), "Am");
  EXPECT_EQ(c->WriteDragPayload(), kSymbolRecord);
  // A memory block may be larger than what was written into it.
  auto padded = kSymbolRecord;
  padded.resize(padded.size() + 16, 0);
  EXPECT_EQ(CQVXChord::ReadDragPayload(padded)->GetStrings(), c->GetStrings());

  auto text = kSymbolRecord;
  text[0] = 8;  // a chord name's type
  // Three failures: a wrong type, no bytes at all, and a cut after 30 bytes, just before the
  // string count at 12 + 18.
  for (const auto& bad : {text, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(kSymbolRecord.begin(), kSymbolRecord.begin() + 30)})
    EXPECT_THROW(CQVXChord::ReadDragPayload(bad), CArchiveException);
}

TEST(Chord, StringCountFollowsTheRecord) {
  // Two strings only: the array takes the record's count.
  const auto body = ByteList({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 50, 0, 0, 0, 55, 0, 0, 0});
  // The sixteen zeros cover nine bytes from A to C, an empty name's length, D, E and the four
  // bytes of F. The string count 2 follows.
  CQVXChord c;
  CArchive in(body);
  c.ReadLibraryRecord(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(c.GetStrings().size(), 2u);
  // This stays 6 although the array holds two entries, so a loop over the array has to be bounded
  // by its own size.
  EXPECT_EQ(c.GetStringCount(), 6);
  CArchive out;
  c.WriteLibraryRecord(out);
  EXPECT_EQ(out.GetBuffer(), body);
}

// Loading is all or nothing: the name set beforehand and the six default strings have to survive a
// failure. Storing fields in the chord while later reads can still throw would break this.
TEST(Chord, DamagedRecordsEndWithTheArchiveErrorAndLeaveTheChord) {
  // In the 56-byte record the cuts at 5, 20, 51 and 55 fall in the header, inside C, inside the
  // string records and just before the trailing byte.
  std::vector<std::vector<std::uint8_t>> damaged;
  // Cut anywhere before the trailing byte.
  for (std::size_t cut : {std::size_t{5}, std::size_t{20}, kSymbolRecord.size() - 5, kSymbolRecord.size() - 1})
    damaged.emplace_back(kSymbolRecord.begin(), kSymbolRecord.begin() + static_cast<long>(cut));
  // 255 string records announced, six present.
  auto many = kSymbolRecord;
  // Nine bytes up to C, three for the name and six for D, E and F put the count at body offset 18.
  many[kHeader + 18] = 255;
  damaged.push_back(many);
  // A name claiming 0xFFFD bytes.
  auto longName = std::vector<std::uint8_t>(kSymbolRecord.begin(), kSymbolRecord.begin() + kHeader + 9);
  // A length byte of 0xFF says that a 16-bit length follows, low byte first, so 0xFD 0xFF is
  // 0xFFFD. Only one letter is there, and the read must run out.
  for (int b : {0xFF, 0xFD, 0xFF, int{'x'}}) longName.push_back(static_cast<std::uint8_t>(b));
  damaged.push_back(longName);
  for (const auto& bytes : damaged) {
    CArchive in(bytes);
    CQVXChord c;
    c.SetName("kept");
    in.ReadU8();
    EXPECT_THROW(c.Load(in), CArchiveException) << bytes.size();
    EXPECT_EQ(c.GetName(), "kept");
    EXPECT_EQ(c.GetStrings().size(), 6u);
  }
}

// This layout has no length bytes: 12 for the name, 6 * 4 for the strings and 14 for the other
// fields make 50.
TEST(Chord, FixedRecord) {
  struct Case {
    std::string name12;
    const char* expected;
  };
  // The explicit length keeps the embedded zero and what lies behind it. A name ends at the first
  // zero and loses its trailing blanks; if nothing is left it becomes a single space. Twelve full
  // characters need no terminator.
  for (const Case& k : {Case{std::string("C7  \0zzzzzzz", 12), "C7"}, Case{"            ", " "},
                        Case{std::string(12, '\0'), " "}, Case{"Dsus4add9xyz", "Dsus4add9xyz"}}) {
    std::vector<std::uint8_t> bytes(k.name12.begin(), k.name12.end());
    for (int s = 0; s < 6; ++s)
      for (int b : {40 + s, '1' + s, 0, s % 4}) bytes.push_back(static_cast<std::uint8_t>(b));
    // In order: family, base fret, E, B, A, four bytes of F and five of G.
    for (int b : std::initializer_list<int>{9, 3, 0xE, 0xB, 0xA, 'F', 'F', 'F', 0, 'G', 'G', 'G', 'G', 0}) bytes.push_back(static_cast<std::uint8_t>(b));
    ASSERT_EQ(bytes.size(), CQVXChord::kFixedRecordSize);
    bytes.push_back(0x99);  // the next record

    CQVXChord c;
    // Style, C and D are not in this record, so values set beforehand must still be there after
    // the read.
    c.SetStyle(3);
    c.m_keptC = 77;
    c.m_keptD = 8;
    CArchive in(bytes);
    EXPECT_EQ(c.ReadFixedRecord(in), 1);
    EXPECT_EQ(in.BytesRemaining(), 1u);
    EXPECT_EQ(c.GetName(), k.expected);
    ASSERT_EQ(c.GetStrings().size(), 6u);
    EXPECT_EQ(c.GetStrings()[5], (ChordString{45, '6', 0, 1}));
    EXPECT_EQ(c.GetFamily(), 9);
    EXPECT_EQ(c.GetBaseFret(), 3);
    EXPECT_EQ(c.m_keptE, 0xE);
    EXPECT_EQ(c.m_keptB, 0xB);
    EXPECT_EQ(c.m_keptA, 0xA);
    EXPECT_EQ(c.m_keptF, (std::array<std::uint8_t, 4>{'F', 'F', 'F', 0}));
    EXPECT_EQ(c.m_keptG, (std::array<std::uint8_t, 5>{'G', 'G', 'G', 'G', 0}));
    EXPECT_EQ(c.GetStyle(), 3);
    EXPECT_EQ(c.m_keptC, 77);
    EXPECT_EQ(c.m_keptD, 8);
  }
  CQVXChord c;
  CArchive shortIn(std::vector<std::uint8_t>(49, ' '));
  EXPECT_THROW(c.ReadFixedRecord(shortIn), CArchiveException);
}

TEST(Chord, NewChordDrawsOnlyItsGrid) {
  CRecordingDC dc;
  PageMapping(dc);
  // The width 7 must not leak into the grid, which uses 2, and the pen must be selected again
  // after drawing.
  CPen callersPen(PS_SOLID, 7, RGB(1, 2, 3));
  dc.SelectObject(&callersPen);
  CQVXChord c;
  c.Draw(&dc, 1000, -2000, 1.0f, 1.0f);
  const auto lines = Lines(dc);
  ASSERT_EQ(lines.size(), 12u);
  // As many calls in total as lines: without a played string there are no crosses, no nut and no
  // text.
  ASSERT_EQ(dc.Calls().size(), 12u) << dc.Dump();
  // Grid 1090..1675 by -2225..-2900: five columns of 117, five rows of -135.
  EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{1090, -2225}, {1090, -2900}}));
  // Vertical and horizontal lines come in pairs: entries 0 and 1 are the left and top edges, 10
  // and 11 the right and bottom ones.
  EXPECT_EQ(lines[1].points, (std::vector<CPoint>{{1090, -2225}, {1675, -2225}}));
  EXPECT_EQ(lines[10].points, (std::vector<CPoint>{{1675, -2225}, {1675, -2900}}));
  EXPECT_EQ(lines[11].points, (std::vector<CPoint>{{1090, -2900}, {1675, -2900}}));
  EXPECT_EQ(lines[0].state.pen.lopnWidth.x, 2);
  EXPECT_EQ(c.GetDrawnRect(), CRect(1000, -2000, 1900, -2900));
  EXPECT_EQ(dc.GetCurrentPen(), &callersPen);
}

TEST(Chord, OneStringDrawsNameDotCrossesAndNut) {
  CRecordingDC dc;
  PageMapping(dc);
  auto owned = OneStringChord(0, 5, 43);  // low E at fret 3
  CQVXChord& c = *owned;
  const CQVXTuning standard;
  c.DrawWithTuning(&dc, 1000, -2000, &standard);
  // The tuning passed in applies to that one draw and is not kept by the chord.
  EXPECT_EQ(c.GetTuningOverride(), nullptr);

  const auto texts = dc.Find("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "G");
  // Centred over the grid: 1090 + 585 / 2 is 1382 in integer division.
  EXPECT_EQ(texts[0].points[0], CPoint(1382, -2121));
  EXPECT_EQ(texts[0].state.textAlign, TA_CENTER | TA_BASELINE);
  EXPECT_EQ(texts[0].state.font.FaceName(), "Veskar Special");
  EXPECT_EQ(texts[0].state.font.lfHeight, -180);

  // String 5 is the leftmost line, at x 1090, and note 43 on an open string of 40 gives fret 3.
  const auto dots = dc.Find("Ellipse");
  ASSERT_EQ(dots.size(), 1u);
  // Third row: -2225 + 3 * -135 - 67; radius 117 / 4.
  EXPECT_EQ(dots[0].rect, CRect(1061, -2726, 1119, -2668));
  EXPECT_EQ(dots[0].state.brush.lbColor, RGB(0, 0, 0));

  // Five crosses above the top line, strings 0-4 from the right.
  const auto lines = Lines(dc);
  // Twelve grid lines, then two strokes for each of the five unplayed strings. String 0 is at x
  // 1675 and the mark row is centred on -2171; 29 to each side gives 1646..1704 and -2200..-2142.
  ASSERT_EQ(lines.size(), 12u + 10u);
  EXPECT_EQ(lines[12].points, (std::vector<CPoint>{{1646, -2200}, {1704, -2142}}));
  EXPECT_EQ(lines[13].points, (std::vector<CPoint>{{1646, -2142}, {1704, -2200}}));

  const auto nut = dc.Find("FillRect");
  ASSERT_EQ(nut.size(), 1u);
  // The bar is 27 high, a fifth of a row, lies across the top line at -2225 and reaches one unit
  // past the grid on both sides.
  EXPECT_EQ(nut[0].rect, CRect(1089, -2212, 1676, -2239));
  EXPECT_EQ(nut[0].brush.lbColor, RGB(0, 0, 0));
  // Drawing leaves this alignment on the device, so a caller that needs another one has to set it
  // again.
  EXPECT_EQ(dc.GetTextAlign(), TA_CENTER | TA_TOP);
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
}

TEST(Chord, OpenStringsAndBaseFretLabel) {
  CRecordingDC dc;
  PageMapping(dc);
  auto owned = OneStringChord(5, 0, 69);  // high E at fret 5
  CQVXChord& c = *owned;
  c.SetString(1, {59, 0, 0, 0});           // B open
  const CQVXTuning standard;
  c.DrawWithTuning(&dc, 1000, -2000, &standard);
  const auto ellipses = dc.Find("Ellipse");
  ASSERT_EQ(ellipses.size(), 2u);
  // Fret 5 with base fret 5: the top row.
  EXPECT_EQ(ellipses[0].rect, CRect(1646, -2321, 1704, -2263));
  // The open string: a white circle on the mark row.
  EXPECT_EQ(ellipses[1].rect, CRect(1529, -2200, 1587, -2142));
  // The centre is one column left of string 0, at 1675 - 117 = 1558. The white fill tells an open
  // string from a fretted one, which is black.
  EXPECT_EQ(ellipses[1].state.brush.lbColor, RGB(255, 255, 255));
  // With base fret 5 the nut gives way to a label, placed half a column right of the grid: 1675 +
  // 117 / 2 = 1733.
  EXPECT_TRUE(dc.Find("FillRect").empty());
  const auto texts = dc.Find("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].text, "5 fr.");
  EXPECT_EQ(texts[1].points[0], CPoint(1733, -2225));
  EXPECT_EQ(texts[1].state.textAlign, TA_LEFT | TA_TOP);
  EXPECT_EQ(texts[1].state.font.lfHeight, -135);
  EXPECT_EQ(texts[1].state.font.FaceName(), "Veskar Special");
}

// Style 0 shows no finger, 1 puts it below the grid, 2 beside the dot at 1090 + 117 / 3 = 1129, 3
// in place of the dot, and 4 in white on a larger dot.
TEST(Chord, StylesPlaceFingersAndDots) {
  struct Case {
    std::uint8_t style;
    int dots;
    CRect dot;
    CPoint finger;
    COLORREF color;
    LONG height, weight;
    BYTE italic;
  };
  // Both circles are centred on (1090, -2697); the radius is a quarter of a column, 29, or half of
  // one, 58.
  const CRect small(1061, -2726, 1119, -2668), large(1032, -2755, 1148, -2639);
  const Case cases[] = {
      {0, 1, small, {}, 0, 0, 0, 0},
      {1, 1, small, {1090, -2900}, RGB(0, 0, 0), -150, FW_NORMAL, 0},
      {2, 1, small, {1129, -2697}, RGB(0, 0, 0), -67, FW_BOLD, 0},
      {3, 0, {}, {1090, -2630}, RGB(0, 0, 0), -135, FW_BOLD, 1},
      {4, 1, large, {1090, -2616}, RGB(255, 255, 255), -135, FW_BOLD, 0},
  };
  const CQVXTuning standard;
  for (const Case& k : cases) {
    CRecordingDC dc;
    PageMapping(dc);
    auto owned = OneStringChord(0, 5, 43);
    CQVXChord& c = *owned;
    c.SetStyle(k.style);
    c.DrawWithTuning(&dc, 1000, -2000, &standard);
    const auto dots = dc.Find("Ellipse");
    ASSERT_EQ(static_cast<int>(dots.size()), k.dots) << int(k.style);
    if (k.dots) EXPECT_EQ(dots[0].rect, k.dot) << int(k.style);
    const auto texts = dc.Find("TextOut");
    // Only the chord name is written here, so there is no second text to look at.
    if (k.style == 0) {
      EXPECT_EQ(texts.size(), 1u);
      continue;
    }
    ASSERT_EQ(texts.size(), 2u) << int(k.style);
    EXPECT_EQ(texts[1].text, "2");
    EXPECT_EQ(texts[1].points[0], k.finger) << int(k.style);
    EXPECT_EQ(texts[1].state.textAlign, TA_CENTER | TA_TOP);
    EXPECT_EQ(texts[1].state.textColor, k.color);
    EXPECT_EQ(texts[1].state.font.FaceName(), "Times New Roman");
    EXPECT_EQ(texts[1].state.font.lfHeight, k.height) << int(k.style);
    EXPECT_EQ(texts[1].state.font.lfWeight, k.weight);
    EXPECT_EQ(texts[1].state.font.lfItalic, k.italic);
  }
}

// State 1 turns pen and text red and asks for resize handles, 2 keeps black and adds a solid
// border, and 3 changes the pen alone.
TEST(Chord, SelectionStates) {
  const CQVXTuning standard;
  struct Case {
    int state;
    COLORREF pen, text;
    UINT style;
    CRect tracker, drawn;
  };
  // The frame (1000, -2000)..(1900, -2900) is (1000, 2000)..(1900, 2900) in device pixels.
  const Case cases[] = {
      {0, RGB(0, 0, 0), RGB(0, 0, 0), 0, {}, {1000, -2000, 1900, -2900}},
      {1, RGB(255, 0, 0), RGB(255, 0, 0), CRectTracker::resizeOutside, {1000, 2000, 1900, 2900}, {1000, -2000, 1900, -2900}},
      {2, RGB(0, 0, 0), RGB(0, 0, 0), CRectTracker::solidLine, {1000, 1998, 1900, 2912}, {998, 1996, 1902, 2914}},
      {3, RGB(200, 159, 159), RGB(0, 0, 0), 0, {}, {1000, -2000, 1900, -2900}},
  };
  for (const Case& k : cases) {
    CRecordingDC dc(CSize(4000, 4000));
    PageMapping(dc);
    auto owned = OneStringChord(0, 5, 43);
    CQVXChord& c = *owned;
    c.Select(k.state);
    c.DrawWithTuning(&dc, 1000, -2000, &standard);
    const auto texts = dc.Find("TextOut");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].state.textColor, k.text) << k.state;
    const auto dots = dc.Find("Ellipse");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].state.pen.lopnColor, k.pen) << k.state;
    EXPECT_EQ(c.m_nStyle, k.style) << k.state;
    if (k.style) EXPECT_EQ(c.m_rect, k.tracker) << k.state;
    // In state 2 this is the tracker rectangle in device pixels, grown by two on each side:
    // 1000..1900 becomes 998..1902. The other states report the frame in page units.
    EXPECT_EQ(c.GetDrawnRect(), k.drawn) << k.state;
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  }
}

TEST(Chord, FretsComeFromTheTracksTuning) {
  CQVX20Doc doc('s');
  CQVXTuning dropD;
  // Lowering string 5 from 40 to 38 moves note 43 from fret 3 to fret 5. String 2 stays at 57 - 55
  // = 2 and remains the lowest.
  dropD.SetStringNote(5, 38);
  doc.AppendTabTrack()->SetTuning(dropD);
  const int dropped = doc.GetTrackCount() - 1;
  CQVXChord c;
  c.SetDocument(&doc);
  c.SetString(5, {43, 0, 0, 0});
  c.SetString(2, {57, 0, 0, 0});
  struct Case {
    int track;
    int fret5, lowest;
  };
  // The dropped track; a track the song does not have; 255, the document's own tuning.
  for (const Case& k : {Case{dropped, 5, 2}, Case{dropped + 1, 3, 2}, Case{255, 3, 2}}) {
    c.SetTrack(static_cast<std::uint8_t>(k.track));
    EXPECT_EQ(c.GetStringFret(5), k.fret5) << k.track;
    EXPECT_EQ(c.GetLowestFret(), k.lowest) << k.track;
  }
  c.SetTrack(255);
  // The result is the new lowest fret, 2 + 2. Unplayed strings must keep note 0, or they would
  // start to sound.
  EXPECT_EQ(c.Transpose(2), 4);
  EXPECT_EQ(c.GetStrings()[5].note, 45);
  EXPECT_EQ(c.GetStrings()[0].note, 0);

  CQVXChord empty;
  EXPECT_EQ(empty.GetLowestFret(), -1);
  EXPECT_EQ(empty.Transpose(3), -1);
  CQVXChord high;
  high.SetString(0, {255, 0, 0, 0});
  EXPECT_EQ(high.Transpose(1), -1);  // wraps to 0: no string played
}

TEST(Chord, SizeStaysSquareAndBarsConvertTheBox) {
  CQVXChord c;
  // The smaller magnitude becomes the side: 300 of 300 and 500, then 400 of 800 and 400. Width
  // ends up positive and height negative, whatever signs come in.
  c.SetSize(CSize(300, -500));
  EXPECT_EQ(c.GetSize(), CSize(300, -300));
  c.SetSize(CSize(-800, 400));
  EXPECT_EQ(c.GetSize(), CSize(400, -400));
  c.SetPosition(10, 20, FALSE);
  EXPECT_EQ(c.GetRect(TRUE), CRect(10, 20, 410, -380));
}

TEST(Chord, CopyTakesTheChordButNotTrackPlacementOrByteD) {
  CArchive in(kSymbolRecord);
  in.ReadU8();
  CQVXChord src;
  src.Load(in);
  src.m_keptG = {1, 2, 3, 4, 5};
  CQVX20Doc doc('s');
  src.SetDocument(&doc);
  CQVXChord copy;
  copy.CopyFrom(src);
  CArchive a, b;
  src.WriteLibraryRecord(a);
  // CopyFrom leaves D alone, but the library record contains it, so it is set by hand before the
  // bytes are compared.
  copy.m_keptD = src.m_keptD;
  copy.WriteLibraryRecord(b);
  EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
  // G is not part of the library record and needs its own check.
  EXPECT_EQ(copy.m_keptG, src.m_keptG);
  EXPECT_EQ(copy.GetRect(FALSE), src.GetRect(FALSE));
  EXPECT_EQ(copy.GetDocument(), &doc);

  CQVXChord fresh;
  fresh.CopyFrom(src);
  EXPECT_EQ(fresh.GetTrack(), -1);
  EXPECT_EQ(fresh.m_keptD, 0);
  EXPECT_EQ(fresh.GetPlacementMode(), 1);
}

TEST(Chord, EditedStyleChangesTheDrawing) {
  // The edit goes through a scratch chord, so the style has to survive CopyFrom in both
  // directions.
  auto old = CQVXChord::SetEditHook([](CQVXChord& chord, CQVX20Doc*) {
    CQVXChord edited;
    edited.CopyFrom(chord);
    edited.SetStyle(3);
    chord.CopyFrom(edited);
  });
  auto owned = OneStringChord(0, 5, 43);
  CQVXChord& c = *owned;
  EXPECT_EQ(c.EditProperties(0, 0, nullptr), 0);
  CQVXChord::SetEditHook(old);
  EXPECT_EQ(c.GetStyle(), 3);
  CRecordingDC dc;
  const CQVXTuning standard;
  c.DrawWithTuning(&dc, 0, 0, &standard);
  // Style 3 has no dots; an ellipse for the fretted string would mean the old style was still in
  // use.
  EXPECT_TRUE(dc.Find("Ellipse").empty());
}

TEST(Chord, PlaySoundsEachPlayedStringForAQuarter) {
  CapturingOutput out;
  INotePreviewOutput* old = SetNotePreviewOutput(&out);
  CQVXChord c;
  c.SetString(1, {60, 0, 0, 0});
  c.SetString(4, {45, 0, 0, 0});
  c.Play();
  SetNotePreviewOutput(old);
  EXPECT_EQ(out.plays, 1);
  // Each message is packed with its status in the low byte: 0x643C90 is note-on 0x90, note 0x3C =
  // 60, velocity 0x64 = 100. Its partner with velocity 0 ends the note and carries the 120.
  // Strings follow in index order.
  const std::vector<NotePreviewEvent> expected = {
      {0x643C90, 0, 0, 0}, {0x003C90, 120, 0, 0}, {0x642D90, 0, 0, 0}, {0x002D90, 120, 0, 0}};
  EXPECT_EQ(out.events, expected);
}

TEST(Chord, DroppedChordInsertsOneNotePerPlayedString) {
  // The lambda captures nothing, so it hands its results out through statics.
  static std::unique_ptr<CEvent2> inserted;
  static CQVX20Doc* insertedInto = nullptr;
  auto old = CQVXChord::SetInsertHook([](CQVX20Doc* doc, std::unique_ptr<CEvent2> e) {
    insertedInto = doc;
    inserted = std::move(e);
  });
  CQVX20Doc doc('s');
  CQVXChord c;
  c.SetString(0, {64, 0, 0, 0});
  c.SetString(3, {52, '3', 0, 0});
  c.SetString(5, {43, 'T', 0, 0});
  EXPECT_EQ(c.InsertNotesAt(&doc, 240), 1);
  // Restored before the assertions, because a failing ASSERT returns at once and would leave the
  // hook in place.
  CQVXChord::SetInsertHook(old);
  ASSERT_TRUE(inserted);
  EXPECT_EQ(insertedInto, &doc);
  EXPECT_EQ(inserted->GetDuration(), 240);
  ASSERT_EQ(inserted->GetNoteCount(), 3);
  // Unplayed strings are skipped, so strings 0, 3 and 5 become notes 0, 1 and 2.
  const CNote2* n = inserted->GetNoteAt(1);
  EXPECT_EQ(n->GetString(), 3);
  EXPECT_EQ(n->GetMidiNote(), 52);
  // Two less than the 240 of the event that holds it.
  EXPECT_EQ(n->GetDuration(), 238);
  // The finger character of the string becomes the note's left mark.
  EXPECT_EQ(n->GetMark(CNote2::kLeftMark).GetMark(), '3');
  EXPECT_EQ(inserted->GetNoteAt(2)->GetMark(CNote2::kLeftMark).GetMark(), 'T');
  // The static outlives the test; resetting it frees the event while the document still exists.
  inserted.reset();
}

TEST(Chord, AnyDamagedByteReadsOrFailsCleanlyAndStillDraws) {
  // Byte 0 is the type, which is consumed before Load. The other 55 positions with five values
  // each make 275 records.
  for (std::size_t i = 1; i < kSymbolRecord.size(); ++i) {
    for (int v : {0, 1, 0x7F, 0x80, 0xFF}) {
      auto bytes = kSymbolRecord;
      bytes[i] = static_cast<std::uint8_t>(v);
      CArchive in(bytes);
      CQVXChord c;
      in.ReadU8();
      // Success and CArchiveException are both accepted; an exception of another type escapes and
      // fails the test.
      try {
        c.Load(in);
      } catch (const CArchiveException&) {
      }
      CRecordingDC dc;
      // This also runs after a failed load, and with odd values that were accepted, such as a
      // style or base fret of 0xFF.
      c.Draw(&dc, 0, 0, 1, 1);
      c.GetLowestFret();
    }
  }
}
