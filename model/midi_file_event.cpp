#include "model/midi_file_event.h"

#include <algorithm>
#include <limits>

#include "platform/core/archive.h"

void CMidiFileEvent::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_status << m_data1 << m_data2 << m_tempo << m_tick << m_duration << m_track;
  } else {
    ar >> m_status >> m_data1 >> m_data2 >> m_tempo >> m_tick >> m_duration >> m_track;
    // As the MIDI file reader makes them: a tick from 0 on, and a note-off at or after its
    // note-on that is still an int tick.
    m_tick = std::max(m_tick, 0);
    m_duration = std::clamp(m_duration, 0, std::numeric_limits<std::int32_t>::max() - m_tick);
  }
}
