#pragma once
// The beams and flags joining the stems of a run of events of one voice in one bar. Built
// from the members' note-value letters; never stored.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/types.h"

class CDC;
class CEvent2;

// Events this long or longer are never beamed.
constexpr int kBeamableBelow = 120;
// The one rule for what a beam group holds: notes shorter than a quarter with a beam number.
bool IsBeamMember(const CEvent2& e);

// One beam segment or flag, packed as the program keeps it: bit 0 flag, bit 2 a partial
// beam pointing left, bits 3-9 signed level, 10-15 first member, 16-21 last member.
struct CBeamSegment {
  static constexpr int kMaxMember = 63;
  static constexpr int kPrimary = 0, kSecondary = 5, kTertiary = 10;

  bool flag = false;
  bool pointsLeft = false;
  int level = 0;
  int first = 0;
  int last = 0;

  static CBeamSegment Flag(int member) { return {true, false, 0, member, member}; }
  static CBeamSegment Beam(int first, int last, int level) { return {false, false, level, first, last}; }
  static CBeamSegment Stub(int member, int level, bool left) { return {false, left, level, member, member}; }

  std::uint32_t Pack() const;
  static CBeamSegment Unpack(std::uint32_t word);
  bool operator==(const CBeamSegment&) const = default;
};

// What dragging a tablature beam needs of the score view.
class IBeamDragView {
public:
  virtual ~IBeamDragView() = default;
  // Runs the line-end tracker from a device point; false when the user cancelled.
  virtual bool TrackLineEnd(CPoint deviceStart, CPoint* deviceEnd) = 0;
  // A logical point as (tick, vertical position in tenths of the string spacing).
  virtual void PointToTickAndLine(CPoint logical, int* tick, int* line) const = 0;
};

class CBeamGroup {
public:
  // Hit codes of HitTest.
  enum Hit { hitNothing = 0, hitFirstEnd = 1, hitLastEnd = 2, hitBeam = 3 };
  static constexpr int kHitMargin = 50;  // half the side of the square around the point
  static constexpr int kHitZone = 45;    // the beam's band beyond the stem end

  CBeamGroup() = default;

  void Clear();
  void AddMember(CEvent2* e, BOOL reset = FALSE);
  int GetMemberCount() const { return static_cast<int>(m_members.size()); }
  CEvent2* GetMember(int i) const { return m_members.at(static_cast<std::size_t>(i)); }
  const std::vector<std::uint32_t>& GetSegmentWords() const { return m_segments; }
  std::vector<CBeamSegment> GetSegments() const;

  // Rebuilds the segments from the members' glyph letters.
  void Build();
  // The segments for a pattern of glyph letters.
  static std::vector<CBeamSegment> SegmentsFor(const std::string& pattern);

  // Puts the inner members' stem ends on the line between the outer ones.
  void AdjustTabStems();
  void AdjustNotationStems();
  // Every member's tablature stem length += 2 x delta; when the first member's direction
  // turns over, every member moves its anchor for the new direction.
  void MoveTabStems(int delta);

  // What a logical point on the tablature staff hits (Hit).
  int HitTest(CPoint p) const;
  // Lets the user drag a stem end or the whole beam from a logical point; returns the hit
  // code (0: nothing changed).
  int TrackDrag(IBeamDragView* view, CDC* dc, CPoint p);

  void DrawTab(CDC* dc, float scale) const;
  void DrawNotation(CDC* dc, float scale) const;

private:
  void AdjustStems(bool notation);
  void Draw(CDC* dc, float scale, bool notation) const;

  std::vector<std::uint32_t> m_segments;
  std::vector<CEvent2*> m_members;  // not owned, in time order
};
