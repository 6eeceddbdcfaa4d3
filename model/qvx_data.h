#pragma once
// The "QVX_DATA" drag payload: selected events (with their notes) and symbols carried
// between views and songs. Little-endian: source identity, base tick, base track, the
// event count, per event its track index, voice and song-file event record, then the
// symbol count and the symbol records. Readers take the events only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "model/event.h"
#include "platform/core/types.h"

class CQVX20Doc;
class CQVXSymbol;
class CTrackBase;

// One event read from a payload.
struct QvxDataEntry {
  int track = 0;  // the track index it was dragged from
  int voice = 0;
  std::unique_ptr<CEvent2> event;
};

struct QvxDataPayload {
  std::int32_t sourceId = 0;
  std::int32_t baseTick = 0;
  std::int32_t baseTrack = 0;
  std::vector<QvxDataEntry> events;
};

// Bounds a reader holds a payload to; anything outside them is a damaged payload.
constexpr int kQvxDataMaxTrack = 5;           // songs hold at most six tracks
constexpr int kQvxDataMaxVoice = 3;
constexpr std::int64_t kQvxDataMaxSpan = 480 * 2000;  // ticks from the first event to any other

// Writes the payload; the events are written in start-tick order (events is sorted).
std::vector<std::uint8_t> WriteQvxData(std::int32_t sourceId, std::int32_t baseTrack, std::vector<CEvent2*>& events,
                                       const std::vector<CQVXSymbol*>& symbols);
// The source identity at the head of a payload; false when it is too short to hold one.
bool ReadQvxDataSource(const std::vector<std::uint8_t>& bytes, std::int32_t* sourceId);
// Reads a payload, making each event for the track and document given. False, with out
// emptied, when the payload is damaged anywhere: a count that does not fit, a track or
// voice out of range, an event before the base tick or too far after it, a bad record.
bool ReadQvxData(const std::vector<std::uint8_t>& bytes, CTrackBase* track, CQVX20Doc* doc, QvxDataPayload* out);

// What a drop offers: data by registered format id.
class CDropData {
public:
  void SetData(UINT format, std::vector<std::uint8_t> bytes) { m_formats[format] = std::move(bytes); }
  bool IsDataAvailable(UINT format) const { return m_formats.count(format) != 0; }
  // Null when the format is not offered.
  const std::vector<std::uint8_t>* GetData(UINT format) const {
    auto it = m_formats.find(format);
    return it == m_formats.end() ? nullptr : &it->second;
  }

private:
  std::map<UINT, std::vector<std::uint8_t>> m_formats;
};
