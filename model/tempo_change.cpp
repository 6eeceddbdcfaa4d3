/*
 * Turns a tempo in beats per minute into a factor of the song's tempo and back into MIDI-style
 * microseconds per quarter, and stores the tick and factor in an archive.
 */
#include "model/tempo_change.h"

#include <cmath>

#include "model/song_part_host.h"
#include "platform/core/archive.h"

namespace {
float SongTempo(const ISongPartHost* song) { return song ? song->GetTempo() : ISongPartHost::kDefaultTempo; }
}

void CTempoChange::SetTempo(float bpm) {
  float tempo = SongTempo(m_pSong);
  // A song tempo of 0 or less leaves the old factor in place.
  if (tempo > 0) m_factor = bpm / tempo;
}

std::int32_t CTempoChange::GetMicrosecondsPerQuarter() const {
  // Factor 1.5 at song tempo 120 gives 180 bpm, hence 333333 microseconds.
  double bpm = static_cast<double>(m_factor) * SongTempo(m_pSong);
  // A factor of 0 (or a damaged one) would divide by zero: play at the song tempo.
  if (!(bpm > 0) || !std::isfinite(bpm)) bpm = SongTempo(m_pSong);
  if (!(bpm > 0)) bpm = ISongPartHost::kDefaultTempo;
  double us = std::trunc(60000000.0 / bpm);
  // Very slow tempos would overflow the 32-bit result, so they are capped.
  return us > 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(us);
}

CString CTempoChange::GetFactorText() const { return CString::Formatted("%.2f", m_factor); }

int CTempoChange::Write(CArchive& ar) const {
  ar << m_tick << m_factor;
  return 1;
}

int CTempoChange::Read(CArchive& ar) {
  ar >> m_tick >> m_factor;
  return 1;
}
