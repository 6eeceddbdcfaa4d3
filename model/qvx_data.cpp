/*
 * Packs dragged events and symbols into one byte buffer and rebuilds the events from it. Writer
 * and reader must keep the same field order, since nothing in the buffer labels the fields.
 * Reading fills a local payload that reaches the caller only once every check has passed.
 */
#include "model/qvx_data.h"

#include <algorithm>
#include <exception>

#include "model/tab_track.h"
#include "platform/core/archive.h"

namespace {
// Track index and voice before every event record.
constexpr std::size_t kEntryHeaderSize = 8;
}  // namespace

std::vector<std::uint8_t> WriteQvxData(std::int32_t sourceId, std::int32_t baseTrack, std::vector<CEvent2*>& events,
                                       const std::vector<CQVXSymbol*>& symbols) {
  // Nulls leave the caller's vector too, so the sort can dereference each entry and the count
  // matches the records.
  std::erase(events, nullptr);
  // Events on the same tick keep their order, and the front one then supplies the base tick.
  std::stable_sort(events.begin(), events.end(),
                   [](const CEvent2* a, const CEvent2* b) { return a->GetStartTick() < b->GetStartTick(); });
  CArchive ar;
  ar.WriteI32(sourceId);
  ar.WriteI32(events.empty() ? 0 : static_cast<std::int32_t>(events.front()->GetStartTick()));
  ar.WriteI32(baseTrack);
  ar.WriteI32(static_cast<std::int32_t>(events.size()));
  for (const CEvent2* e : events) {
    ar.WriteI32(e->GetTrackIndex());
    ar.WriteI32(e->GetVoice());
    e->Write(ar);
  }
  // Counted beforehand because the loop below skips nulls.
  std::int32_t m = 0;
  for (const CQVXSymbol* s : symbols) m += s ? 1 : 0;
  ar.WriteI32(m);
  for (const CQVXSymbol* s : symbols)
    if (s) s->Save(ar);
  return ar.TakeBuffer();
}

bool ReadQvxDataSource(const std::vector<std::uint8_t>& bytes, std::int32_t* sourceId) {
  // Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
  if (bytes.size() < 4) return false;
  *sourceId = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                        (static_cast<std::uint32_t>(bytes[3]) << 24));
  return true;
}

bool ReadQvxData(const std::vector<std::uint8_t>& bytes, CTrackBase* track, CQVX20Doc* doc, QvxDataPayload* out) {
  out->events.clear();
  QvxDataPayload p;
  try {
    CArchive ar(bytes);
    p.sourceId = ar.ReadI32();
    p.baseTick = ar.ReadI32();
    p.baseTrack = ar.ReadI32();
    const std::int32_t n = ar.ReadI32();
    if (n < 0 || p.baseTick < 0 || p.baseTrack < 0 || p.baseTrack > kQvxDataMaxTrack) return false;
    // Checked before the loop, so a damaged count cannot drive it.
    ar.CheckCount(static_cast<std::uint64_t>(n), kEntryHeaderSize + CTabTrack::kMinEventRecordSize);
    auto* tab = dynamic_cast<CTabTrack*>(track);
    for (std::int32_t i = 0; i < n; ++i) {
      QvxDataEntry entry;
      entry.track = ar.ReadI32();
      entry.voice = ar.ReadI32();
      if (entry.track < 0 || entry.track > kQvxDataMaxTrack || entry.voice < 0 || entry.voice > kQvxDataMaxVoice)
        return false;
      entry.event = std::make_unique<CEvent2>(track, doc);
      if (tab) entry.event->SetTuning(&tab->GetTrackTuning());
      if (!entry.event->Read(ar)) return false;
      // Widened to 64 bits so an earlier event gives a negative offset: base 1920 and start 1440
      // give -480, which is refused.
      const std::int64_t offset = static_cast<std::int64_t>(entry.event->GetStartTick()) - p.baseTick;
      if (offset < 0 || offset > kQvxDataMaxSpan) return false;
      // Set after Read, so the entry's voice prevails.
      entry.event->SetVoice(entry.voice);
      p.events.push_back(std::move(entry));
    }
    if (ar.ReadI32() < 0) return false;  // the symbol part is not read back
  } catch (const std::exception&) {
    return false;
  }
  *out = std::move(p);
  return true;
}
