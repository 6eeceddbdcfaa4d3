#include "model/midi_file_event.h"

#include "platform/core/archive.h"

void CMidiFileEvent::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_status << m_data1 << m_data2 << m_tempo << m_tick << m_duration << m_track;
  } else {
    ar >> m_status >> m_data1 >> m_data2 >> m_tempo >> m_tick >> m_duration >> m_track;
  }
}
