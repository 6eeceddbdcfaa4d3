#pragma once
// A change of tempo at an absolute tick, kept as a factor of the song tempo so that a new
// song tempo scales every change with it.
#include <cstdint>

#include "platform/core/bytestring.h"

class CArchive;
class ISongPartHost;

class CTempoChange {
public:
  static constexpr std::size_t kRecordSize = 8;

  CTempoChange() = default;
  virtual ~CTempoChange() = default;
  CTempoChange(const CTempoChange&) = default;
  CTempoChange& operator=(const CTempoChange&) = default;

  // The song whose tempo the factor scales; none: the default tempo.
  void SetDocument(const ISongPartHost* song) { m_pSong = song; }
  void SetTick(std::uint32_t tick) { m_tick = tick; }
  std::uint32_t GetTick() const { return m_tick; }
  void SetFactor(float factor) { m_factor = factor; }
  float GetFactor() const { return m_factor; }

  // factor = bpm / the song's tempo.
  void SetTempo(float bpm);
  // 60,000,000 / (factor x the song's tempo), truncated.
  std::int32_t GetMicrosecondsPerQuarter() const;
  // The factor as the Tempos dialog lists it.
  CString GetFactorText() const;

  // Record: u32 tick, float factor.
  virtual int Write(CArchive& ar) const;
  int Read(CArchive& ar);

private:
  const ISongPartHost* m_pSong = nullptr;  // not owned
  std::uint32_t m_tick = 0;
  float m_factor = 1.0f;
};
