/*
 * Turns the stems of a run of events into beams and flags: the members' glyph letters form a
 * pattern, the pattern yields segments, and the segments are kept as packed words that hit testing
 * and drawing unpack again. Segments name members by index, so Build has to run again after the
 * members or their letters change. The stem methods alter only the events' stem lengths and
 * anchors and leave the segments alone. A drag chains these steps: hit test, tracker, stem change
 * and, for an outer end, realignment of the inner stems.
 */
#include "model/beam_group.h"

#include <algorithm>
#include <cmath>

#include "model/event.h"
#include "platform/gdi/dc.h"

// The limit is exclusive: an event of 119 ticks can be a member, one of 120 cannot.
bool IsBeamMember(const CEvent2& e) {
  return !e.IsRest() && e.GetBeamNumber() != 0 && e.GetDuration() < kBeamableBelow;
}

namespace {
// Member indexes in the segments count from the first letter of the pattern.
struct FixedPattern {
  const char* pattern;
  std::vector<CBeamSegment> segments;
};

using S = CBeamSegment;
// Levels are vertical offsets that Draw multiplies by the scale. Beams are 3 thick and levels lie
// 5 apart, so neighbouring beams keep a gap of 2 times the scale.
constexpr int P = S::kPrimary, Q = S::kSecondary, T = S::kTertiary;

// Built on first use and searched before GeneralRule, so an entry overrides the rule for exactly
// that pattern. Beamed entries list the primary beam first because HitTest takes its reference
// member from the first segment.
const std::vector<FixedPattern>& FixedPatterns() {
  static const std::vector<FixedPattern> table = {
      {"eq", {S::Flag(0)}},
      {"ee", {S::Beam(0, 1, P)}},
      {"eee", {S::Beam(0, 2, P)}},
      {"eeee", {S::Beam(0, 3, P)}},
      {"ss", {S::Beam(0, 1, P), S::Beam(0, 1, Q)}},
      {"sss", {S::Beam(0, 2, P), S::Beam(0, 2, Q)}},
      {"ssss", {S::Beam(0, 3, P), S::Beam(0, 3, Q)}},
      {"ess", {S::Beam(0, 2, P), S::Beam(1, 2, Q)}},
      {"sse", {S::Beam(0, 2, P), S::Beam(0, 1, Q)}},
      {"ssse", {S::Beam(0, 3, P), S::Beam(0, 2, Q)}},
      {"esss", {S::Beam(0, 3, P), S::Beam(1, 3, Q)}},
      {"ses", {S::Beam(0, 2, P), S::Stub(0, Q, false), S::Stub(2, Q, true)}},
      {"es", {S::Beam(0, 1, P), S::Stub(1, Q, true)}},
      {"se", {S::Beam(0, 1, P), S::Stub(0, Q, false)}},
      {"ezzzz", {S::Beam(0, 4, P), S::Beam(1, 4, Q), S::Beam(1, 4, T)}},
      {"zzzze", {S::Beam(0, 4, P), S::Beam(0, 3, Q), S::Beam(0, 3, T)}},
      {"zzzzzzzz", {S::Beam(0, 7, P), S::Beam(0, 7, Q), S::Beam(0, 7, T)}},
  };
  return table;
}

bool Beamable(char c) { return c == 'e' || c == 's' || c == 'z'; }

// A partial beam points left, except on the group's first member.
CBeamSegment Partial(int member, int level) { return S::Stub(member, level, member != 0); }

// Primary beam over all, then secondary and tertiary beams by runs of equal letters.
std::vector<CBeamSegment> GeneralRule(const std::string& p) {
  const int n = static_cast<int>(p.size());
  // Needs at least two members; ForRun answers a single letter with a flag before it gets here.
  std::vector<CBeamSegment> out{S::Beam(0, n - 1, P)};
  // Each pass handles one run of equal letters, a to b. "eess" has the runs 0-1 and 2-3 and yields
  // a primary beam 0-3 and a secondary beam 2-3.
  for (int a = 0; a < n;) {
    int b = a;
    while (b + 1 < n && p[static_cast<std::size_t>(b + 1)] == p[static_cast<std::size_t>(a)]) ++b;
    const char c = p[static_cast<std::size_t>(a)];
    if (c == 's') {
      // A lone sixteenth after a z run adds nothing, because the z branch has already stretched
      // its secondary beam over it. "zzs" gives primary 0-2, secondary 0-2 and tertiary 0-1.
      if (!(a == b && a != 0 && p[static_cast<std::size_t>(a - 1)] == 'z'))
        out.push_back(a == b ? Partial(a, Q) : S::Beam(a, b, Q));
    } else if (c == 'z') {
      // A sixteenth right after the run shares its secondary beam.
      int last = (b + 1 < n && p[static_cast<std::size_t>(b + 1)] == 's') ? b + 1 : b;
      out.push_back(last == a ? Partial(a, Q) : S::Beam(a, last, Q));
      // Ends at b even where the secondary beam reaches on to last: the sixteenth there carries
      // two beams, not three.
      out.push_back(a == b ? Partial(a, T) : S::Beam(a, b, T));
    }
    a = b + 1;
  }
  return out;
}

std::vector<CBeamSegment> ForRun(const std::string& p) {
  if (p.size() == 1) return {S::Flag(0)};
  for (const FixedPattern& f : FixedPatterns())
    if (p == f.pattern) return f.segments;
  return GeneralRule(p);
}
}  // namespace

// Fields are masked to their width, so member indexes must already be at most 63. A secondary beam
// over members 1 to 2 packs as 5 << 3 | 1 << 10 | 2 << 16 = 0x20428.
std::uint32_t CBeamSegment::Pack() const {
  std::uint32_t w = 0;
  if (flag) w |= 1u;
  if (pointsLeft) w |= 1u << 2;
  w |= (static_cast<std::uint32_t>(level) & 0x7F) << 3;
  w |= (static_cast<std::uint32_t>(first) & 0x3F) << 10;
  w |= (static_cast<std::uint32_t>(last) & 0x3F) << 16;
  return w;
}

CBeamSegment CBeamSegment::Unpack(std::uint32_t w) {
  CBeamSegment s;
  s.flag = (w & 1u) != 0;
  s.pointsLeft = (w & (1u << 2)) != 0;
  int level = static_cast<int>((w >> 3) & 0x7F);
  // Sign-extends the seven-bit level: a stored 127 comes back as -1, so levels from -64 to 63
  // survive the round trip.
  s.level = level >= 64 ? level - 128 : level;
  s.first = static_cast<int>((w >> 10) & 0x3F);
  s.last = static_cast<int>((w >> 16) & 0x3F);
  return s;
}

// Tries the whole pattern in the table first, then beams it as one run, and only then splits it at
// the longer values. A single letter of whatever value gives one flag segment; Draw finds no glyph
// for letters other than e, s and z.
std::vector<CBeamSegment> CBeamGroup::SegmentsFor(const std::string& pattern) {
  if (pattern.empty()) return {};
  for (const FixedPattern& f : FixedPatterns())
    if (pattern == f.pattern) return f.segments;
  if (pattern.size() == 1 || std::all_of(pattern.begin(), pattern.end(), Beamable)) return ForRun(pattern);
  // Longer values break the beam: each run of eighths and shorter is beamed on its own,
  // and a lone one gets its flag.
  std::vector<CBeamSegment> out;
  const int n = static_cast<int>(pattern.size());
  for (int a = 0; a < n;) {
    if (!Beamable(pattern[static_cast<std::size_t>(a)])) { ++a; continue; }
    int b = a;
    while (b + 1 < n && Beamable(pattern[static_cast<std::size_t>(b + 1)])) ++b;
    // ForRun counts members from the start of the run, so its indexes are shifted to the whole
    // pattern: in "qeeq" the run starts at 1 and its beam 0-1 becomes 1-2.
    for (CBeamSegment s : ForRun(pattern.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a + 1)))) {
      s.first += a;
      s.last += a;
      out.push_back(s);
    }
    a = b + 1;
  }
  return out;
}

void CBeamGroup::Clear() {
  m_segments.clear();
  m_members.clear();
}

// A reset empties the member list only; the segments of the earlier members stay until Build runs.
void CBeamGroup::AddMember(CEvent2* e, BOOL reset) {
  if (reset) m_members.clear();
  m_members.push_back(e);
}

std::vector<CBeamSegment> CBeamGroup::GetSegments() const {
  std::vector<CBeamSegment> out;
  for (std::uint32_t w : m_segments) out.push_back(CBeamSegment::Unpack(w));
  return out;
}

void CBeamGroup::Build() {
  m_segments.clear();
  if (m_members.empty()) return;
  std::string pattern;
  for (const CEvent2* e : m_members) pattern.push_back(e->GetGlyphLetter());
  for (const CBeamSegment& s : SegmentsFor(pattern)) {
    // The word holds member indexes up to 63; a longer run draws no beams past it.
    if (s.first > CBeamSegment::kMaxMember || s.last > CBeamSegment::kMaxMember) continue;
    // The range check has to come before packing: the six-bit mask would turn member 64 into
    // member 0.
    m_segments.push_back(s.Pack());
  }
}

// The outer members define the line, so a group needs at least one inner member for this to change
// anything.
void CBeamGroup::AdjustStems(bool notation) {
  if (m_members.size() < 3) return;
  CEvent2* f = m_members.front();
  CEvent2* l = m_members.back();
  auto stem = [notation](CEvent2* e) -> CTabStem& { return notation ? e->GetNotationStem() : e->GetTabStem(); };
  const double span = l->GetDisplayTick() - f->GetDisplayTick();
  const int first = stem(f).GetLength();
  const double dL = stem(l).GetLength() - first;
  for (std::size_t i = 1; i + 1 < m_members.size(); ++i) {
    CEvent2* e = m_members[i];
    // Outer ends at one tick give no slope: the beam is flat.
    double rise = span == 0 ? 0 : dL * (e->GetDisplayTick() - f->GetDisplayTick()) / span;
    // Interpolates by display tick, not by member index. With outer lengths 40 and 60 at ticks 0
    // and 120, a member at tick 30 gets 40 + 20 * 30 / 120 = 45.
    stem(e).SetLength(first + TruncToInt(rise));
  }
}

void CBeamGroup::AdjustTabStems() { AdjustStems(false); }
void CBeamGroup::AdjustNotationStems() { AdjustStems(true); }

void CBeamGroup::MoveTabStems(int delta) {
  if (m_members.empty()) return;
  // The direction is read before and after the lengths change, and from the first member alone;
  // its new direction is then applied to the whole group so that the anchors agree.
  const int before = m_members.front()->GetTabStem().GetDirection();
  for (CEvent2* e : m_members) e->GetTabStem().SetLength(e->GetTabStem().GetLength() + 2 * delta);
  const int after = m_members.front()->GetTabStem().GetDirection();
  if (after != before)
    for (CEvent2* e : m_members) e->ResetTabStemAnchor(after);
}

int CBeamGroup::HitTest(CPoint p) const {
  if (m_members.empty()) return hitNothing;
  CRect r(p.x - kHitMargin, p.y - kHitMargin, p.x + kHitMargin, p.y + kHitMargin);
  auto near = [&r](const CEvent2* e) { return r.PtInRect(e->GetTabStemEnd()); };
  // With a flag in front, or no segments at all, there is no beam to grab, so only the first stem
  // end counts.
  if (m_segments.empty() || CBeamSegment::Unpack(m_segments.front()).flag)
    return near(m_members.front()) ? hitFirstEnd : hitNothing;
  int hit = -1;
  // The squares of close stem ends can overlap; the earliest member wins.
  for (std::size_t i = 0; i < m_members.size(); ++i)
    if (near(m_members[i])) { hit = static_cast<int>(i); break; }
  if (hit < 0) return hitNothing;
  const int y = m_members[static_cast<std::size_t>(hit)]->GetTabStemEnd().y;
  const int f = CBeamSegment::Unpack(m_segments.front()).first;
  // Members can change after Build, so a stored index may lie past the end of the list.
  if (f >= GetMemberCount()) return hitNothing;
  const CTabStem& stem = m_members[static_cast<std::size_t>(f)]->GetTabStem();
  // The band lies on the side the beam is drawn on: below the end for a stem whose length
  // passes five times its anchor, above it otherwise.
  const bool below = stem.GetLength() > 5 * stem.GetAnchor();
  // For a stem end at y = -300 the band is -345 to -300 when below and -300 to -255 otherwise.
  const bool inZone = below ? (p.y >= y - kHitZone && p.y <= y) : (p.y >= y && p.y <= y + kHitZone);
  if (!inZone) return hitNothing;
  if (hit == 0) return hitFirstEnd;
  if (hit == GetMemberCount() - 1) return hitLastEnd;
  // Reached only for an inner member, so a group of two never reports the beam itself.
  return hitBeam;
}

// The tracker works in device points and the stems in logical ones, hence the conversions on the
// way in and out.
int CBeamGroup::TrackDrag(IBeamDragView* view, CDC* dc, CPoint p) {
  if (m_members.empty() || !view || !dc) return hitNothing;
  const int hit = HitTest(p);
  if (hit == hitNothing) return hitNothing;
  CPoint end;
  // A cancelled drag still returns the hit code, so a non-zero result tells what was grabbed, not
  // that a stem moved.
  if (!view->TrackLineEnd(dc->ToDevice(p), &end)) return hit;
  int tick = 0, line = 0;
  view->PointToTickAndLine(dc->ToLogical(end), &tick, &line);
  if (hit == hitBeam) {
    int startTick = 0, startLine = 0;
    // The start point goes through the same mapping as the end point, so the beam moves by the
    // distance dragged and does not jump to the pointer.
    view->PointToTickAndLine(p, &startTick, &startLine);
    MoveTabStems(line - startLine);
    return hit;
  }
  CEvent2* m = hit == hitFirstEnd ? m_members.front() : m_members.back();
  const int before = m->GetTabStem().GetDirection();
  m->GetTabStem().SetLength(5 * line);  // puts the stem end under the pointer
  const int after = m->GetTabStem().GetDirection();
  if (after != before) m->ResetTabStemAnchor(after);
  // The inner stems follow the new line between the outer ends.
  AdjustTabStems();
  return hit;
}

void CBeamGroup::DrawTab(CDC* dc, float scale) const { Draw(dc, scale, false); }
void CBeamGroup::DrawNotation(CDC* dc, float scale) const { Draw(dc, scale, true); }

void CBeamGroup::Draw(CDC* dc, float scale, bool notation) const {
  if (m_members.empty() || !dc) return;
  auto end = [notation](const CEvent2* e) { return notation ? e->GetNotationStemEnd() : e->GetTabStemEnd(); };
  const CPoint f = end(m_members.front()), l = end(m_members.back());
  // Stem ends that share an x give no slope: the partial beams lie flat.
  const double slope = l.x == f.x ? 0.0 : static_cast<double>(l.y - f.y) / (l.x - f.x);
  const int thickness = TruncToInt(3.0 * scale);
  const int count = GetMemberCount();
  for (std::uint32_t word : m_segments) {
    const CBeamSegment seg = CBeamSegment::Unpack(word);
    // Guards the lookups below against segments built for a longer member list.
    if (seg.first >= count || seg.last >= count) continue;
    const CEvent2* first = m_members[static_cast<std::size_t>(seg.first)];
    const CPoint p = end(first);
    if (seg.flag) {
      const bool up = first->GetTabStem().GetDirection() == 1;
      char glyph = 0;
      switch (first->GetGlyphLetter()) {
        case 'e': glyph = static_cast<char>(up ? 0xA1 : 0xA2); break;
        case 's': glyph = static_cast<char>(up ? 0xA3 : 0xA4); break;
        case 'z': glyph = static_cast<char>(up ? 0xA5 : 0xA6); break;
        default: break;
      }
      if (glyph) {
        dc->SetTextAlign(up ? (TA_LEFT | TA_TOP) : (TA_LEFT | TA_BASELINE));
        dc->TextOut(p.x, up ? p.y + 5 : p.y - 25, std::string_view(&glyph, 1));
      }
      // Runs with or without a glyph, so the alignment is centred after each flag segment.
      dc->SetTextAlign(TA_CENTER);
      continue;
    }
    int o = TruncToInt(seg.level * static_cast<double>(scale));
    int t = thickness;
    const CTabStem& stem = notation ? first->GetNotationStem() : first->GetTabStem();
    // The tablature test matches the one in HitTest; change both together, or the hit band leaves
    // the drawn beam.
    const bool flip = notation ? stem.GetLength() < stem.GetAnchor() : stem.GetLength() > 5 * stem.GetAnchor();
    if (flip) {
      // Offset and thickness turn over together, so the whole stack is mirrored at the stem end:
      // at scale 10 a secondary beam covers +50 to +80, or -50 to -80 when flipped.
      o = -o;
      t = -t;
    }
    CPoint pts[4];
    pts[0] = CPoint(p.x, p.y + o);
    if (seg.first != seg.last) {
      const CPoint q = end(m_members[static_cast<std::size_t>(seg.last)]);
      pts[1] = CPoint(q.x, q.y + o);
    } else if (seg.pointsLeft) {
      // A partial beam is 60 units long and follows the group's slope: at slope 0.1 its far end
      // lies 6 units lower in y.
      pts[1] = CPoint(TruncToInt(p.x - 60.0), TruncToInt(p.y + o - 60 * slope));
    } else {
      pts[1] = CPoint(TruncToInt(p.x + 60.0), TruncToInt(p.y + o + 60 * slope));
    }
    pts[2] = CPoint(pts[1].x, pts[1].y + t);
    pts[3] = CPoint(pts[0].x, pts[0].y + t);
    const int oldMode = dc->SetPolyFillMode(WINDING);
    dc->Polygon(pts, 4);
    dc->SetPolyFillMode(oldMode);
  }
}
