/*
 * Holds a guitar track's events, finds them by index, tick and bar, builds the track's channel
 * setup messages, and reads and writes the track record. Each voice is a vector sorted by start
 * tick, and each event is told its own position in it; searches stop early because of that order,
 * and the methods that insert or delete single events or ranges renumber the voice afterwards.
 * Bars belong to the host, so lookups by tick or bar find nothing until a host is set. Init has to
 * come before events are inserted, since they receive the document pointer at that moment. Write
 * and Read must handle the same fields in the same order.
 */
#include "model/tab_track.h"

#include <algorithm>

#include "model/bar_info.h"
#include "model/note.h"
#include "model/track_host.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

CTabTrack::CTabTrack() {
  // Both staves start with the default offset and visible stems; the shown and laid-out bits are
  // set here for the tablature only.
  CStaffWord notation;
  notation.SetOffset(CStaffWord::kDefaultOffset);
  notation.Set(CStaffWord::kStemsBit, true);
  m_notationStaff = notation.GetWord();
  CStaffWord tab;
  tab.SetOffset(CStaffWord::kDefaultOffset);
  tab.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit | CStaffWord::kStemsBit, true);
  m_tabStaff = tab.GetWord();
  m_keptPoint = kDefaultKeptPoint;
  m_stringCount = static_cast<std::uint8_t>(m_tuning.GetStringCount());
  m_index = 0;
  m_hideRests[0] = 0;
  m_hideRests[1] = m_hideRests[2] = m_hideRests[3] = 1;
  m_chordNameHeight = kDefaultChordNameHeight;
}

CTabTrack::~CTabTrack() { DeleteAllEvents(); }

void CTabTrack::Init(CQVX20Doc* doc) {
  m_pDoc = doc;
  m_voices[0].reserve(50);
  m_voices[1].reserve(50);
  m_voices[2].reserve(4);
  m_voices[3].reserve(4);
}

CEventList* CTabTrack::GetVoice(int voice) {
  return voice >= 0 && voice < kVoiceCount ? &m_voices[voice] : nullptr;
}

const CEventList* CTabTrack::GetVoice(int voice) const {
  return voice >= 0 && voice < kVoiceCount ? &m_voices[voice] : nullptr;
}

CEvent2* CTabTrack::GetEvent(int voice, int index) const {
  const CEventList* list = GetVoice(voice);
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
  return (*list)[static_cast<std::size_t>(index)].get();
}

// upper_bound finds the first event that starts later, so with starts 0, 120, 120, 240 a new event
// at 120 goes to index 3. When the voice is out of range the result is null and the event is
// deleted with the parameter.
CEvent2* CTabTrack::InsertEvent(int voice, std::unique_ptr<CEvent2> e) {
  CEventList* list = GetVoice(voice);
  if (!list || !e) return nullptr;
  const std::uint32_t start = e->GetStartTick();
  auto at = std::upper_bound(list->begin(), list->end(), start,
                             [](std::uint32_t t, const std::unique_ptr<CEvent2>& x) { return t < x->GetStartTick(); });
  e->SetVoice(voice);
  e->SetTrack(this);
  e->SetDocument(m_pDoc);
  e->SetTuning(&m_tuning);
  e->SetTrackIndex(m_index);
  // The position is taken as a number first, because insert may move the storage and make the
  // iterator invalid. The raw pointer stays good, as only the unique_ptr moves.
  const int pos = static_cast<int>(at - list->begin());
  CEvent2* raw = list->insert(at, std::move(e))->get();
  RenumberEvents(voice, pos);
  return raw;
}

void CTabTrack::InsertEvents(int voice, std::vector<std::unique_ptr<CEvent2>> events) {
  CEventList* list = GetVoice(voice);
  if (!list) return;
  std::erase(events, nullptr);
  for (auto& e : events) {
    e->SetVoice(voice);
    e->SetTrack(this);
    e->SetDocument(m_pDoc);
    e->SetTuning(&m_tuning);
    e->SetTrackIndex(m_index);
  }
  auto byStart = [](const std::unique_ptr<CEvent2>& a, const std::unique_ptr<CEvent2>& b) {
    return a->GetStartTick() < b->GetStartTick();
  };
  // Events already there come first at a tick they share with new ones, as one by one.
  std::stable_sort(events.begin(), events.end(), byStart);
  // On equal ticks merge takes from the old list first. Old starts 0 and 120 with new ones 120 and
  // 60 give 0, 60, old 120, new 120. One merge replaces a shift of the tail for each event.
  CEventList merged;
  merged.reserve(list->size() + events.size());
  std::merge(std::make_move_iterator(list->begin()), std::make_move_iterator(list->end()),
             std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()),
             std::back_inserter(merged), byStart);
  list->swap(merged);
  RenumberEvents(voice, 0);
}

// Erasing the list entry deletes the event, so e must not be used after a result other than -1.
int CTabTrack::RemoveEvent(CEvent2* e) {
  for (int v = 0; v < 2; ++v) {
    CEventList& list = m_voices[v];
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() != e) continue;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      RenumberEvents(v, static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CTabTrack::CanInsertEvent(CEvent2* e, int shift) const {
  const CEventList* list = e ? GetVoice(e->GetVoice()) : nullptr;
  if (!list) return 1;
  // Sixty-four bits keep a negative shift from wrapping: an end of 120 moved by -240 gives -120,
  // which unsigned 32-bit arithmetic would turn into a huge tick.
  const std::int64_t end = static_cast<std::int64_t>(e->GetEndTick()) + shift;
  for (const auto& f : *list) {
    if (f.get() == e) continue;
    // Start order means that no later event can collide either. An event that starts exactly at
    // end only touches e, which is allowed.
    if (static_cast<std::int64_t>(f->GetStartTick()) >= end) return 1;
    if (f->OverlapsEvent(*e, shift)) return 0;
  }
  return 1;
}

// The tuning is overwritten in place, so the address given to the events stays valid; the copied
// string count has to follow it.
void CTabTrack::SetTuning(const CQVXTuning& tuning) {
  m_tuning.CopyFrom(tuning);
  m_stringCount = static_cast<std::uint8_t>(m_tuning.GetStringCount());
}

CBarInfo2* CTabTrack::Bar(int index) const { return m_pHost ? m_pHost->GetBarAt(index) : nullptr; }

// Returns the first bar that ends after tick: with bars 0-480 and 480-960, tick 480 belongs to the
// second. The bar's start is not tested, so a caller that needs the tick inside must check it, as
// FindEventAtTick does. -1 means past the last bar or no host.
int CTabTrack::FindBarAtTick(std::uint32_t tick) const {
  const int n = m_pHost ? m_pHost->GetBarCount() : 0;
  for (int i = 0; i < n; ++i)
    if (const CBarInfo2* b = Bar(i); b && b->GetEndTick() > tick) return i;
  return -1;
}

int CTabTrack::FindFirstEventInBar(int voice, int bar) const {
  const CBarInfo2* b = Bar(bar);
  return b ? b->FindFirstEvent(m_index, voice) : -1;
}

int CTabTrack::FindEventAtTick(int voice, std::uint32_t tick) const {
  const CEventList* list = GetVoice(voice);
  const int bar = FindBarAtTick(tick);
  const CBarInfo2* b = Bar(bar);
  if (!list || !b || !b->ContainsTick(tick)) return -1;
  const int first = FindFirstEventInBar(voice, bar);
  if (first < 0) return -1;
  for (std::size_t i = static_cast<std::size_t>(first); i < list->size(); ++i) {
    const CEvent2& e = *(*list)[i];
    if (e.GetStartTick() > tick) break;
    // An event covers its start but not its end, so at tick 120 an event of 0-120 is passed over
    // and one of 120-240 is found.
    if (tick < e.GetEndTick()) return static_cast<int>(i);
  }
  // A tick in a gap belongs to no event (not to one of a later bar).
  return -1;
}

// Goes by an event's start alone, from included and to excluded: for 120 to 240, starts 0, 120,
// 180, 240 lose the middle two, and the last one gets index 1. An event that begins earlier and
// lasts into the range stays.
void CTabTrack::DeleteEventsInRange(std::uint32_t from, std::uint32_t to, int voice) {
  CEventList* list = GetVoice(voice);
  if (!list) return;
  std::size_t i = 0;
  while (i < list->size() && (*list)[i]->GetStartTick() < from) ++i;
  std::size_t j = i;
  while (j < list->size() && (*list)[j]->GetStartTick() < to) ++j;
  if (j == i) return;
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(i), list->begin() + static_cast<std::ptrdiff_t>(j));
  RenumberEvents(voice, static_cast<int>(i));
}

void CTabTrack::DeleteAllEvents() {
  for (CEventList& list : m_voices) list.clear();
}

void CTabTrack::RenumberEvents(int voice, int from) {
  CEventList* list = GetVoice(voice);
  if (!list) return;
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < list->size(); ++i) {
    (*list)[i]->SetIndex(static_cast<int>(i));
    (*list)[i]->SetTrack(this);
  }
}

void CTabTrack::RegroupBeamsAllBars() {
  const int n = m_pHost ? m_pHost->GetBarCount() : 0;
  for (int i = 0; i < n; ++i)
    if (CBarInfo2* b = Bar(i)) b->RegroupBeams(m_index);
}

void CTabTrack::CreateMusicFont(CDC* dc, int size) { m_musicFont.CreatePointFont(size, kMusicFontFace, dc); }

// ---- channels ----

void CTabTrack::GetStringChannels(std::uint8_t channels[kChannelStrings]) const {
  if (m_singleChannel > 1) return;
  for (int s = 0; s < kChannelStrings; ++s) {
    // With flag 0 each string has its own channel: from first channel 14 the string at s = 2 gets
    // 16 % 16 = 0.
    const int c = m_singleChannel == 0 ? m_firstChannel + s : m_firstChannel;
    channels[s] = static_cast<std::uint8_t>(c % 16);
  }
}

std::vector<ChannelMessage> CTabTrack::ChannelSetup() const {
  std::vector<ChannelMessage> out;
  std::uint8_t channels[kChannelStrings] = {};
  const int count = m_singleChannel == 0 ? kChannelStrings : 1;
  // The single channel is worked out here because GetStringChannels writes nothing for flags above
  // 1.
  if (m_singleChannel == 0)
    GetStringChannels(channels);
  else
    channels[0] = static_cast<std::uint8_t>(m_firstChannel % 16);
  for (int i = 0; i < count; ++i) {
    const BYTE c = channels[i];
    // The status byte is the message kind plus the channel, which works only while c is 0-15. Data
    // bytes 0 and 0x40 make 0x40 * 128 = 8192, the middle of the pitch wheel, so an earlier bend
    // is cancelled.
    out.push_back({static_cast<BYTE>(kPitchBend + c), 0, 0x40});
    out.push_back({static_cast<BYTE>(kProgramChange + c), m_program, 0});
    out.push_back({static_cast<BYTE>(kController + c), kVolumeController, m_volume});
  }
  return out;
}

void CTabTrack::AddChannelSetupEvents(std::vector<ChannelMessage>* list) const {
  if (!list) return;
  for (const ChannelMessage& m : ChannelSetup()) list->push_back(m);
}

void CTabTrack::SendChannelSetup(IShortMessageOut* out) const {
  if (!out) return;
  for (const ChannelMessage& m : ChannelSetup()) out->SendShortMessage(m.status, m.data1, m.data2);
}

// ---- the track record ----

int CTabTrack::Write(CArchive& ar) {
  m_tuning.Write(ar);
  ar.WriteU8(m_stringCount);
  ar.WriteI16(m_stringSpacing);
  ar.WriteString(m_name);
  ar.WriteString(m_secondText);
  ar.WriteI32(m_keptPoint.x);
  ar.WriteI32(m_keptPoint.y);
  ar.WriteU8(m_keptB);
  ar.WriteI16(m_chordNameHeight);
  ar.WriteU8(m_keptA);
  ar.WriteI32(m_height);
  ar.WriteU8(m_firstChannel);
  ar.WriteU8(m_singleChannel);
  for (std::uint8_t h : m_hideRests) ar.WriteU8(h);
  ar.WriteU8(kRecordVersion);
  ar.WriteU32(m_notationStaff);
  ar.WriteU32(m_tabStaff);
  // Every voice writes its count, even when empty, because Read expects one count for each of the
  // kVoiceCount lists. A failed event ends the record midway with result 0.
  for (const CEventList& list : m_voices) {
    ar.WriteU32(static_cast<std::uint32_t>(list.size()));
    for (const auto& e : list)
      if (!e->Write(ar)) return 0;
  }
  ar.WriteU8(m_mute);
  ar.WriteU8(m_volume);
  ar.WriteU8(m_program);
  for (int i = 0; i < kReservedBytes; ++i) ar.WriteU8(0);
  return 1;
}

namespace {
bool StartsBefore(const std::unique_ptr<CEvent2>& a, const std::unique_ptr<CEvent2>& b) {
  return a->GetStartTick() < b->GetStartTick();
}
}  // namespace

int CTabTrack::Read(CArchive& ar) {
  m_tuning.Read(ar);
  // The tuning's own string count wins over the track's copy of it.
  ar.ReadU8();
  m_stringCount = static_cast<std::uint8_t>(m_tuning.GetStringCount());
  m_stringSpacing = ar.ReadI16();
  m_name = ar.ReadString();
  m_secondText = ar.ReadString();
  m_keptPoint.x = ar.ReadI32();
  m_keptPoint.y = ar.ReadI32();
  m_keptB = ar.ReadU8();
  m_chordNameHeight = ar.ReadI16();
  m_keptA = ar.ReadU8();
  m_height = BoundReadCoordinate(ar.ReadI32());  // staves and pages add the tracks' heights
  m_firstChannel = ar.ReadU8();
  m_singleChannel = ar.ReadU8();
  for (std::uint8_t& h : m_hideRests) h = ar.ReadU8();
  ar.ReadU8();  // record version, not checked
  m_notationStaff = ar.ReadU32();
  m_tabStaff = ar.ReadU32();
  DeleteAllEvents();
  for (int v = 0; v < kVoiceCount; ++v) {
    const std::uint32_t n = ar.ReadU32();
    // The count must fit the bytes left before anything is allocated for it.
    ar.CheckCount(n, kMinEventRecordSize);
    CEventList& list = m_voices[v];
    list.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      auto e = std::make_unique<CEvent2>(this, m_pDoc);
      e->SetTuning(&m_tuning);
      if (!e->Read(ar)) return 0;
      // These are set after the event's own Read, so that nothing read can replace them; the list
      // being filled decides the voice.
      e->SetTrack(this);
      e->SetDocument(m_pDoc);
      e->SetTrackIndex(m_index);
      e->SetIndex(static_cast<int>(list.size()));
      e->SetVoice(v);
      list.push_back(std::move(e));
    }
    // A voice is kept in start order; a damaged file's order is put right.
    if (!std::is_sorted(list.begin(), list.end(), StartsBefore)) {
      std::stable_sort(list.begin(), list.end(), StartsBefore);
      // The indexes given while reading followed file order and no longer fit after the sort.
      for (std::size_t i = 0; i < list.size(); ++i) list[i]->SetIndex(static_cast<int>(i));
    }
  }
  m_mute = ar.ReadU8();
  m_volume = ar.ReadU8();
  m_program = ar.ReadU8();
  ar.ReadBytes(kReservedBytes);
  return 1;
}
