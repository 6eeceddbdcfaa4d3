#pragma once
// Pitch-bend curves of a note: points of a MIDI pitch-bend value (LSB, MSB; MSB 64 is
// the centre) at a tick offset from the note's start. A note holds a bend curve and a
// slide curve; both share one record.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;

// One point; the data bytes stay in 0..127, the tick is signed.
class BendPoint {
public:
  static constexpr int kMaxData = 127;
  static constexpr int kCentreMsb = 64;

  BendPoint() = default;
  BendPoint(int lsb, int msb, int tick) { SetLsb(lsb); SetMsb(msb); SetTick(tick); }

  BYTE GetLsb() const { return m_lsb; }
  BYTE GetMsb() const { return m_msb; }
  std::int16_t GetTick() const { return m_tick; }
  void SetLsb(int v) { m_lsb = ClampData(v); }
  void SetMsb(int v) { m_msb = ClampData(v); }
  void SetTick(int t) { m_tick = static_cast<std::int16_t>(t); }

  bool operator==(const BendPoint&) const = default;

private:
  static BYTE ClampData(int v) { return static_cast<BYTE>(v < 0 ? 0 : (v > kMaxData ? kMaxData : v)); }
  BYTE m_lsb = 0;
  BYTE m_msb = 0;
  std::int16_t m_tick = 0;
};

// The shapes the bend tool generates.
enum class BendShape { Up = 0, UpAndRelease = 1, Release = 2, Down = 3 };

// The points and their record, shared by the bend and the slide curve.
class CPitchCurve : public CObject {
  QVX_DECLARE_CLASS(CPitchCurve, CObject)
public:
  virtual BOOL HasPoints() const { return m_points.empty() ? FALSE : TRUE; }
  int GetCount() const { return static_cast<int>(m_points.size()); }
  // Index 0 .. GetCount() - 1.
  const BendPoint& GetPoint(int i) const { return m_points.at(static_cast<std::size_t>(i)); }
  const std::vector<BendPoint>& GetPoints() const { return m_points; }

  // Empties the curve and takes copies of count points; returns count.
  int SetPoints(int count, const BendPoint* points);
  void SetPoints(std::vector<BendPoint> points) { m_points = std::move(points); }
  void CopyFrom(const CPitchCurve& other) { m_points = other.m_points; }
  void Clear() { m_points.clear(); }
  void AddPoint(const BendPoint& p) { m_points.push_back(p); }

  // i16 count, then per point LSB, MSB and an i16 tick. Return 1.
  virtual int Write(CArchive& ar) const;
  int Read(CArchive& ar);

  bool operator==(const CPitchCurve& o) const { return m_points == o.m_points; }

private:
  std::vector<BendPoint> m_points;
};

class CBendCurve : public CPitchCurve {
  QVX_DECLARE_CLASS(CBendCurve, CPitchCurve)
public:
  // The points of a bend of the given shape over a note of duration ticks, rising by
  // range above the start value base; an unknown shape gives no points.
  static std::vector<BendPoint> GenerateShape(int shape, int range, int base, int duration);
};

class CSlideCurve : public CPitchCurve {
  QVX_DECLARE_CLASS(CSlideCurve, CPitchCurve)
};

// -1 for a negative v, else 1.
inline int Sign(int v) { return v < 0 ? -1 : 1; }
