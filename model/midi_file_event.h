#pragma once
// One event read from a Standard MIDI File, in the song's time base (120 ticks per quarter).
// The song keeps its attached MIDI events as these and stores each as a 17-byte record.
#include <cstdint>

#include "platform/core/object.h"

class CArchive;

class CMidiFileEvent : public CObject {
  QVX_DECLARE_CLASS(CMidiFileEvent, CObject)
public:
  static constexpr std::int16_t kMetaStatus = 255;
  static constexpr std::uint8_t kMetaTempo = 0x51;
  static constexpr std::size_t kRecordSize = 17;

  CMidiFileEvent() = default;
  CMidiFileEvent(const CMidiFileEvent&) = default;
  CMidiFileEvent& operator=(const CMidiFileEvent&) = default;
  bool operator==(const CMidiFileEvent& o) const {
    return m_status == o.m_status && m_data1 == o.m_data1 && m_data2 == o.m_data2 && m_tempo == o.m_tempo &&
           m_track == o.m_track && m_tick == o.m_tick && m_duration == o.m_duration;
  }

  // Writes or reads the record: status, data 1, data 2, tempo, tick, duration, track.
  virtual void Serialize(CArchive& ar);

  std::int16_t m_status = 0;     // status byte; 255 for a meta event
  std::uint8_t m_data1 = 0;      // for a meta event its type
  std::uint8_t m_data2 = 0;
  std::int32_t m_tempo = 0;      // microseconds per quarter of the last tempo event so far
  std::uint8_t m_track = 0;      // the file's track, from 1
  std::int32_t m_tick = 0;       // absolute, 120 per quarter
  std::int32_t m_duration = 0;   // ticks to the paired note-off, else 0
};
