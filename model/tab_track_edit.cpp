// The tablature track's editing operations: the placement test, rest filling, beaming,
// overlap trimming, hammer-ons, pull-offs, ties and slurs.
#include <algorithm>
#include <cstdlib>

#include "model/bar_info.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/theory/duration_word.h"
#include "model/track_host.h"
#include "platform/core/msgbox.h"

namespace {
constexpr int kWholeTicks = 480;
constexpr char kWholeLetter = 'w';
constexpr const char* kGraceNoteMessage =
    "You must use the Grace Note View to do the slurs yourself because the MIDI device will only support a "
    "whole-step or less.";

bool In(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The positions in a bar at which a length may start.
bool FitsGrid(int h, int length) {
  // The remainder is the position inside a repeating cell: a length of 120 may start 0, 60 or 120
  // ticks into each 240. Lengths not listed use a cell of twice their own size, so a length of 20
  // may start at 0, 10 or 20 in each 40.
  switch (length) {
    case 15: return In(h % 30, {0, 7, 15});
    case 30: return In(h % 60, {0, 15, 30});
    case 40: return In(h % 120, {0, 40, 80});
    case 60: return In(h % 120, {0, 30, 60});
    case 80: return In(h % 240, {0, 80, 160});
    case 90: return In(h % 120, {0, 30, 60, 90});
    case 120: return In(h % 240, {0, 60, 120});
    // Starting at 60 puts the end exactly on the 240-tick cell's edge; starting at 0 leaves the
    // last 60 ticks free.
    case 180: return In(h % 240, {0, 60});
    case 240: return In(h, {0, 120, 240});
    case kWholeTicks: return h == 0;
    default: return In(h % (2 * length), {0, length / 2, length});
  }
}

CEvent2* At(CEventList& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

// Answers 1 when an event of this length may start at tick, else 0. The tests run in order: inside
// the bar, on the grid, clear of the events already in the voice.
int CTabTrack::CanPlaceEvent(std::uint32_t tick, int length, std::uint8_t voice, int bar) {
  const CBarInfo2* b = Bar(bar);
  CEventList* list = GetVoice(voice);
  // A length of 0 or less fits nowhere (and would divide by zero in the grid rule).
  if (!b || !list || length <= 0 || tick < b->GetStartTick()) return 0;
  // The test above rules out a tick before the bar, so this unsigned subtraction cannot wrap.
  const int h = static_cast<int>(tick - b->GetStartTick());
  // The sum is made in 64 bits so that it cannot overflow. Ending exactly on the bar's end is
  // allowed: 360 + 120 fits a 480-tick bar.
  if (static_cast<std::int64_t>(b->GetLength()) < static_cast<std::int64_t>(h) + length) return 0;
  if (!FitsGrid(h, length)) {
    // Off the grid, a whole length is always refused; other lengths are refused only while the
    // host's length control is on, and having no host counts as on.
    const int c = m_pHost ? m_pHost->GetLengthControl() : 1;
    if (length == kWholeTicks || c) return 0;
  }
  const int first = b->FindFirstEvent(m_index, voice);
  if (first < 0 || first >= static_cast<int>(list->size())) return 1;
  // Tests the bar's first event, then each one starting at or before tick. The loop breaks with i
  // on the first event that starts after tick or past the bar's end.
  int i = first;
  for (;;) {
    if ((*list)[static_cast<std::size_t>(i)]->Overlaps(tick, length)) return 0;
    if (++i >= static_cast<int>(list->size())) return 1;
    const std::uint32_t s = (*list)[static_cast<std::size_t>(i)]->GetStartTick();
    if (!(s <= tick && s <= b->GetEndTick())) break;
  }
  const CEvent2& next = *(*list)[static_cast<std::size_t>(i)];
  // That next event must not start before the new one ends, unless it is a rest: a rest 120 ticks
  // after tick does not block a length of 240 here.
  return (next.GetStartTick() >= tick + static_cast<std::uint32_t>(length) || next.IsRest()) ? 1 : 0;
}

// Closes the gaps in one voice of a bar with rests and returns 1 if it found a gap, else 0. cur is
// the tick up to which the bar is covered, and moves right as the events are walked. A bar with no
// first event to start from is left as it is.
int CTabTrack::FillRests(int bar, int voice) {
  const CBarInfo2* b = Bar(bar);
  CEventList* list = GetVoice(voice);
  if (!b || !list) return 0;
  const int first = b->FindFirstEvent(m_index, voice);
  if (first < 0 || first >= static_cast<int>(list->size())) return 0;
  int result = 0;
  std::size_t i = static_cast<std::size_t>(first);
  std::int64_t cur = b->GetStartTick();
  const std::int64_t end = b->GetEndTick();
  auto insertOne = [&](std::int64_t start, int ticks) {
    auto rest = std::make_unique<CEvent2>(this, m_pDoc);
    rest->MakeRest(static_cast<std::uint32_t>(start), static_cast<std::int16_t>(ticks));
    rest->SetVoice(voice);
    rest->SetTuning(&m_tuning);
    rest->SetTrackIndex(m_index);
    // Inserting at i and then stepping i keeps i on the event that follows the gap, so several
    // pieces land in time order.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(i), std::move(rest));
    ++i;
  };
  // A length no note value holds (150 ticks) goes in as rests that do (120 + 30), so the
  // gap is filled without running into the next event.
  auto insertRest = [&](std::int64_t start, int ticks) {
    while (ticks > 0) {
      const int piece = CDurationWord::LongestWithin(ticks);
      // Without this exit a piece of 0 would leave ticks unchanged and the loop would not end.
      if (piece <= 0) break;
      insertOne(start, piece);
      start += piece;
      ticks -= piece;
    }
  };
  bool fillEnd = true;
  while (i < list->size()) {
    const CEvent2& e = *(*list)[i];
    const std::int64_t s = e.GetStartTick();
    if (s >= end) {
      // This event lies past the bar, so the tail needs filling only if cur has not already
      // reached it.
      fillEnd = s > cur;
      break;
    }
    if (s <= cur) {
      // Overlapping events must not push the fill point past what they cover.
      cur = std::max(cur, s + e.GetDuration());
      ++i;
    } else {
      insertRest(cur, static_cast<int>(s - cur));
      result = 1;
      // i still points at the same event; the next pass takes the branch above and moves cur to
      // that event's end.
      cur = s;
    }
  }
  if (fillEnd) {
    std::int64_t rem = end - cur;
    // Events already running past the bar's end leave nothing to fill.
    if (rem > 0) {
      result = 1;
      while (rem >= kWholeTicks) {
        insertRest(cur, kWholeTicks);
        cur += kWholeTicks;
        rem -= kWholeTicks;
      }
      // The remainder, under 480 ticks, is split with the odd piece first so that the longer rests
      // finish on the bar's end: 420 gives 60, 120, 240 and 300 gives 60, 240.
      std::vector<int> parts;
      if (rem > 360)
        parts = {static_cast<int>(rem - 360), 120, 240};
      else if (rem > 240)
        parts = {static_cast<int>(rem - 240), 240};
      else if (rem > 120)
        parts = {static_cast<int>(rem - 120), 120};
      else if (rem > 0)
        parts = {static_cast<int>(rem)};
      for (int ticks : parts) {
        insertRest(cur, ticks);
        cur += ticks;
      }
    }
  }
  // The insertions shifted the later events in the list, so numbering is redone from the bar's
  // first event.
  if (result) RenumberEvents(voice, first);
  return result;
}

// Walks the bar in windows of w ticks. For each window it gathers the short notes in one beam
// group, chooses stem directions from the outermost notes, then sets the tab and notation stems.
// It returns 1 even when there is nothing to beam.
int CTabTrack::AutoBeam(int bar, int voice) {
  CBarInfo2* b = Bar(bar);
  CEventList* list = GetVoice(voice);
  if (!b || !list) return 1;
  int i = b->FindFirstEvent(m_index, voice);
  if (i < 0) return 1;
  const std::int64_t s0 = b->GetStartTick();
  const std::int64_t barEnd = b->GetEndTick();
  const int n = static_cast<int>(list->size());

  // Two voices decide the stem directions.
  bool twoVoices = false;
  // The other voice counts when its first event here precedes its first event in the next bar and
  // is not a whole rest. The last bar has no next bar to compare with, so the bar object is asked
  // instead.
  const int other = voice == 0 ? 1 : 0;
  const int barCount = m_pHost ? m_pHost->GetBarCount() : 0;
  if (bar < barCount - 1) {
    const int of = FindFirstEventInBar(other, bar);
    const int nextFirst = FindFirstEventInBar(other, bar + 1);
    const CEvent2* o = GetEvent(other, of);
    if (o && (nextFirst < 0 || of < nextFirst))
      twoVoices = !(o->IsRest() && o->GetGlyphLetter() == kWholeLetter);
  } else {
    twoVoices = b->HasEventsInBothVoices(m_index) != 0;
  }

  int numerator = 0, denominator = 0;
  b->GetTimeSignature(&numerator, &denominator);
  if (numerator == 0) numerator = 4;
  // A 480-tick bar with numerator 4 gives windows of 120 ticks; a 360-tick bar in 6/8 gives 60 x 3
  // = 180, so three eighths fall in one window.
  int w = b->GetLength() / numerator;
  if (denominator == 8) w *= 3;
  if (w <= 0) w = 1;  // a bar shorter than its numerator is one window per tick

  int g = 0;
  for (int j = 0; i < n && (*list)[static_cast<std::size_t>(i)]->GetStartTick() < barEnd; ++j) {
    CEvent2* f = (*list)[static_cast<std::size_t>(i)].get();
    f->GetBeamGroup()->Clear();
    ++g;
    if (f->IsRest()) {
      f->SetBeamNumber(static_cast<std::uint8_t>(g));
      f->GetTabStem().SetAnchor(0);
      f->GetTabStem().SetLength(0);
    }
    if (f->GetStartTick() < s0) {
      ++i;
      continue;
    }
    int hs = 5, ls = 0, ms = 127, Ms = 0;
    // The window's group lives in its first member's event.
    CEvent2* owner = nullptr;
    int k = i;
    for (; k < n; ++k) {
      CEvent2* e = (*list)[static_cast<std::size_t>(k)].get();
      const std::int64_t s = e->GetStartTick();
      // With w = 120, an event 130 ticks into the bar belongs to window 1 and ends window 0. An
      // empty window leaves k at i, and only j moves on.
      if (s >= barEnd || (s - s0) / w > j) break;
      // Must come before AddMember: the owner's own group holds the members, and clearing it
      // afterwards would lose them.
      e->GetBeamGroup()->Clear();
      if (e->IsRest() || e->GetDuration() >= kBeamableBelow) {
        e->SetBeamNumber(0);
        e->GetTabStem().SetAnchor(0);
        e->GetTabStem().SetLength(0);
      } else {
        if (!owner) owner = e;
        owner->GetBeamGroup()->AddMember(e);
      }
      if (!e->IsRest()) {
        hs = std::min(hs, e->GetTopString());
        ls = std::max(ls, e->GetBottomString());
        ms = std::min(ms, e->GetLowestStaffStep());
        Ms = std::max(Ms, e->GetHighestStaffStep());
      }
    }
    bool tabUp = false, notationUp = false;
    int a = 0, t = 0;
    // With two voices the direction follows the voice, not the pitches. a and t are the window's
    // shared stem ends for tab and staff, used by the two loops below.
    if (twoVoices && voice == 0) {
      tabUp = true, a = 10 * hs - 31;
      notationUp = true, t = Ms + 7;
    } else if (twoVoices) {
      tabUp = false, a = 10 * ls + 45;
      notationUp = false, t = ms - 7;
    } else {
      // Strings 1 to 2 give 1 < 4, so the stems go down with a = 63; strings 3 to 5 give 3 < 1,
      // which is false, so they go up with a = 1.
      if (hs < 6 - ls)
        tabUp = false, a = 10 * ls + 43;
      else
        tabUp = true, a = 10 * hs - 29;
      // The staff makes the same choice around step 34: steps 30 to 36 reach further below it (2 <
      // 4), so the stems go up with t = 43. Equal distances go down.
      if (Ms - 34 < 34 - ms)
        notationUp = true, t = Ms + 7;
      else
        notationUp = false, t = ms - 7;
    }
    CBeamGroup* group = (owner ? owner : f)->GetBeamGroup();
    group->Build();
    for (int q = i; q < k; ++q) {
      CEvent2* e = (*list)[static_cast<std::size_t>(q)].get();
      e->SetBeamNumber(static_cast<std::uint8_t>(g));
      CTabStem& stem = e->GetTabStem();
      const int top = e->GetTopString(), bottom = e->GetBottomString();
      if (tabUp) {
        stem.SetAnchor(10 * top);
        // The stem comes within 10 of the shared end, or further if the note's own minimum asks
        // for it. In a single voice with hs = 1, a is -19: top string 1 gives 5 x -19 = -95 and
        // top string 3 gives 5 x -9 = -45.
        stem.SetLength(5 * std::min(a + 10, 10 * top - 29));
      } else {
        stem.SetAnchor(10 * bottom + 14);
        stem.SetLength(5 * std::max(a - 10, 10 * bottom + 43));
      }
    }
    // Stays outside the loop so that the window's tab stems are all set before the group adjusts
    // them.
    group->AdjustTabStems();
    for (int q = i; q < k; ++q) {
      CEvent2* e = (*list)[static_cast<std::size_t>(q)].get();
      if (e->IsRest()) continue;  // rests draw no notation stem
      CTabStem& stem = e->GetNotationStem();
      const int low = e->GetLowestStaffStep(), high = e->GetHighestStaffStep();
      if (notationUp) {
        stem.SetAnchor((low - 38) * 10);
        // Steps are measured from 38. With t = 43, a highest step of 36 gives (43 - 38) x 20 =
        // 100, and one of 30 gives (41 - 38) x 20 = 60.
        stem.SetLength((std::max(t - 2, high + 7) - 38) * 20);
      } else {
        stem.SetAnchor((high - 38) * 10);
        stem.SetLength((std::min(low - 7, t + 2) - 38) * 20);
      }
    }
    group->AdjustNotationStems();
    i = k;
  }
  return 1;
}

void CTabTrack::TrimNoteOverlaps() {
  for (int v = 0; v < 2; ++v) {
    CEventList& list = m_voices[v];
    for (std::size_t j = 0; j + 1 < list.size(); ++j) {
      for (int s = 0; s < kChannelStrings; ++s) {
        CNote2* m = list[j + 1]->FindNoteOnString(s);
        CNote2* n = list[j]->FindNoteOnString(s);
        // A linked second note is skipped because MakeHammerOn deliberately stretches the first
        // note over its partner.
        if (!m || !n || m->GetKind() != static_cast<int>(LinkKind::Plain)) continue;
        const int d = m->GetAbsoluteStart() - n->GetEndTick();
        // Leaves a tick between the notes: an end at 125 before a start at 120 gives d = -5 and
        // takes off 6 ticks, while notes that just touch give d = 0 and lose 1.
        if (d < 1) n->SetDuration(n->GetDuration() + d - 1);
      }
    }
  }
}

// Links the notes on one string in two neighbouring events, or unlinks them if the first is
// already linked. A linked first note is lengthened to cover both, and for steps of up to two
// semitones its slide curve bends to the second pitch.
void CTabTrack::MakeHammerOn(int voice, int index, int string) {
  CEventList* list = GetVoice(voice);
  if (!list) return;
  CEvent2* e1 = At(*list, index);
  CEvent2* e2 = At(*list, index + 1);
  if (!e1 || !e2 || e2->IsRest()) return;
  CNote2* n1 = e1->FindNoteOnString(string);
  CNote2* n2 = e2->FindNoteOnString(string);
  if (!n1 || !n2) return;
  if (n1->GetKind() != static_cast<int>(LinkKind::Plain)) {
    n1->SetKind(static_cast<int>(LinkKind::Plain));
    n2->SetKind(static_cast<int>(LinkKind::Plain));
    n1->GetSlideCurve().Clear();
    // Takes back the stretch over both events, leaving the note 2 ticks short of its own event.
    n1->SetDuration(e1->GetDuration() - 2);
    n2->SetVelocity(n1->GetVelocity());
    return;
  }
  const int d = n2->GetMidiNote() - n1->GetMidiNote();
  const int d1 = e1->GetDuration();
  if (d > 0) {
    n1->SetKind(static_cast<int>(LinkKind::HammerOnUp));
    n1->SetDuration(d1 + e2->GetDuration() - 2);
    n2->SetKind(static_cast<int>(LinkKind::LinkEnd));
    // Each semitone is 32 MSB units, so the centre 64 goes to 96 for one and to 128, capped at
    // 127, for two. Wider steps exceed that range and set no points.
    if (d <= 2)
      n1->GetSlideCurve().SetPoints({BendPoint(0, BendPoint::kCentreMsb, 0),
                                     BendPoint(0, std::min(BendPoint::kCentreMsb + 32 * d, 127), d1)});
  } else {
    n1->SetKind(static_cast<int>(LinkKind::HammerOnDown));
    n1->SetDuration(d1 + n2->GetDuration() - 2);
    n2->SetKind(static_cast<int>(LinkKind::LinkEnd));
    // One semitone down gives 32 and two give 0, so no clamp is needed. Equal pitches also come
    // here and stay at the centre.
    if (d >= -2) n1->GetSlideCurve().SetPoints({BendPoint(0, BendPoint::kCentreMsb + 32 * d, d1)});
  }
}

// Toggles the link between a note and the one on the same string in the next event. Returns 0 when
// there is no such pair, 2 when MakeHammerOn or the grace note message handled it, else 1.
int CTabTrack::ToggleSlur(int voice, int index, int string) {
  CEventList* list = GetVoice(voice);
  if (!list || index < 0 || index >= static_cast<int>(list->size()) - 1) return 0;
  CEvent2* e1 = At(*list, index);
  CEvent2* e2 = At(*list, index + 1);
  if (e2->IsRest()) return 0;
  CNote2* n1 = e1->FindNoteOnString(string);
  CNote2* n2 = e2->FindNoteOnString(string);
  if (!n1 || !n2) return 0;
  const int S = n1->GetKind(), T = n2->GetKind();
  const int d = n2->GetMidiNote() - n1->GetMidiNote();
  auto kindAt = [&](int i) {
    const CNote2* n = At(*list, i) ? At(*list, i)->FindNoteOnString(string) : nullptr;
    // -1 is in none of the sets searched for, so the chain searches walk on past events without a
    // note on this string.
    return n ? n->GetKind() : -1;
  };
  // The nearest event at or before index whose note starts a chain, and the nearest one at
  // or after index + 1 whose note ends one.
  auto chainStart = [&]() -> CEvent2* {
    for (int i = index; i >= 0; --i)
      if (In(kindAt(i), {1, 6})) return At(*list, i);
    return nullptr;
  };
  auto chainEnd = [&]() -> CEvent2* {
    for (int i = index + 1; i < static_cast<int>(list->size()); ++i)
      if (In(kindAt(i), {2, 8})) return At(*list, i);
    return nullptr;
  };
  auto setDuration = [string](CEvent2* owner, std::int64_t ticks) {
    if (CNote2* n = owner ? owner->FindNoteOnString(string) : nullptr) n->SetDuration(static_cast<int>(ticks));
  };
  auto span = [](const CEvent2* last, const CEvent2* from) {
    return static_cast<std::int64_t>(last->GetEndTick()) - from->GetStartTick();
  };

  if (d != 0) {
    // MakeHammerOn works both ways here: it links an unlinked pair and undoes a 4 or 5 that is
    // followed by an 8.
    if (std::abs(d) <= 2 && ((S == 0 && T == 0) || (In(S, {4, 5}) && T == 8))) {
      MakeHammerOn(voice, index, string);
      return 2;
    }
    if (S == static_cast<int>(LinkKind::Special)) {
      AfxMessageBox(kGraceNoteMessage);
      n1->SetKind(d < 0 ? 5 : 4);
      return 2;
    }
    if (!(S == 0 && T == 0)) {
      if (S == 0) {
        n1->SetKind(d < 0 ? 4 : 5);
      } else if (S == 7) {
        n1->SetKind(2);
        n1->GetSlideCurve().Clear();
        n2->SetKind(In(T, {3, 7}) ? 6 : 0);
      } else if (In(S, {2, 8})) {
        n1->SetKind(7);
      } else if (In(S, {4, 5, 6})) {
        n1->SetKind(0);
        n1->SetDuration(e1->GetDuration() - 2);
        n1->GetSlideCurve().Clear();
        if (T != 0) n2->SetKind(6);
      }
      return 1;
    }
  }
  // Notes of different pitch get this far only when both are unlinked, so the branches below for a
  // linked first note serve equal pitches alone.
  const bool tie = d == 0;
  const int start = tie ? 1 : 6, middle = tie ? 3 : 7, end = tie ? 2 : 8;
  if (In(S, {1, 4, 5, 6})) {
    n1->SetKind(0);
    if (In(T, {3, 7})) {
      n1->SetDuration(e1->GetDuration());
      n2->SetKind(start);
      if (CEvent2* last = chainEnd()) n2->SetDuration(static_cast<int>(span(last, e2)));
    } else {
      n2->SetKind(0);
      n2->SetDuration(e2->GetDuration());
    }
    n1->SetDuration(e1->GetDuration());
  } else if (In(S, {2, 8})) {
    // The first note ended a chain that now grows past it. The chain's start carries the sounding
    // length, so it is stretched to the new end; if the second note started a chain of its own,
    // the two merge.
    CEvent2* p = chainStart();
    n1->SetKind(middle);
    if (In(T, {1, 6})) {
      n2->SetKind(middle);
      if (CEvent2* last = chainEnd(); p && last) setDuration(p, span(last, p));
    } else {
      n2->SetKind(end);
      if (p) setDuration(p, span(e2, p));
    }
  } else if (In(S, {3, 7})) {
    // Cuts a chain in two. Four tied 120-tick events cut after the second leave the old start at
    // 240 ticks and make the third a new start, also of 240.
    CEvent2* p = chainStart();
    n1->SetKind(end);
    if (p) setDuration(p, span(e1, p));
    if (T == 3) {
      n2->SetKind(start);
      if (CEvent2* last = chainEnd()) n2->SetDuration(static_cast<int>(span(last, e2)));
    } else {
      n2->SetKind(0);
      n2->SetDuration(e2->GetDuration());
    }
  } else if (S == 0) {
    n1->SetKind(start);
    // Tying onto the front of a chain moves its start to the first note, which then lasts to the
    // chain's end.
    if (T == 1) {
      n2->SetKind(middle);
      if (CEvent2* last = chainEnd()) n1->SetDuration(static_cast<int>(span(last, e1)));
    } else {
      n2->SetKind(end);
      n1->SetDuration(e1->GetDuration() + e2->GetDuration());
    }
  }
  return 1;
}
