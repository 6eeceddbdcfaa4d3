#pragma once
// Where everything of the score view goes, computed before drawing and callable without a
// window: the mapping between device pixels and logical units (twips, y up), the tracks'
// bands and staves, the bars that fit from the first visible bar, and the hit tests that
// turn a point into bar, tick, track, string and tablature position.
#include <vector>

#include "platform/core/geometry.h"

class CDC;
class CBarInfo2;
class CPageLayoutHost;
class CTrackBase;

// The screen mapping: 1440 logical units are zoom pixels, y grows upwards, the client top is
// y = 210 unscrolled, and each vertical scroll unit moves the picture 3 pixels.
struct CScoreMapping {
  static constexpr int kUnitsPerInch = 1440;
  static constexpr int kTopY = 210;
  static constexpr int kPixelsPerScrollUnit = 3;

  int zoom = 100;
  int vscroll = 0;

  // Sets the mapping on a DC.
  void Prepare(CDC* dc) const;
  // Device pixels <-> logical units, rounded to the nearest as the device does.
  CPoint ToLogical(CPoint device) const;
  CPoint ToDevice(CPoint logical) const;
  int LogicalWidth(int pixels) const;
  // A logical width in whole device pixels, rounded to the nearest.
  int DeviceWidth(int logical) const;
};

class CScoreLayout {
public:
  static constexpr int kStaffLeft = 200;   // the staff lines start here
  static constexpr int kBarsLeft = 560;    // the first bar starts here, before the key
  static constexpr int kBandBottom = -5;   // the grey band runs from the top down to here
  static constexpr int kVisibleTableSize = 18;
  static constexpr int kLineSpacing = 120;  // notation staff
  static constexpr int kStringSpacing = -150;

  struct Track {
    int origin = 0;     // top of the track's band
    int height = 0;     // negative: downwards
    bool notation = false, tab = false;
    int notationY = 0;  // the staves' y (origin + offset)
    int tabY = 0;
    int tabOffset = 0;  // from the origin
    int spacing = kStringSpacing;
  };
  // The view draws each bar from a whole device pixel: the first bar's left edge rounded,
  // each next one a bar's width in whole pixels further. So a bar looks the same wherever
  // it stands, and a scroll can move what is drawn.
  struct Bar {
    int index;
    int x;  // left edge
    int width;
    int device;  // left edge in device pixels
  };
  // One entry of the visible-bar table: the bar's x after its lead-in, and its twips per tick.
  struct VisibleEntry {
    int x;
    float twipsPerTick;
  };

  // Lays out the song from firstBar (limited to the last bar) in a client area of clientSize
  // pixels. fretHalfHeight is half the height of the fret digits.
  void Compute(const CPageLayoutHost& song, int firstBar, CSize clientSize, const CScoreMapping& mapping,
               int fretHalfHeight);

  const CScoreMapping& GetMapping() const { return m_mapping; }
  int GetFirstVisibleBar() const { return m_first; }
  int GetLastBar() const { return m_lastBar; }
  int GetBarCount() const { return m_barCount; }
  // The bars start here: 560 plus the key signature's width when any track shows its
  // notation staff, the same for every track.
  int GetBarsLeft() const { return m_barsLeft; }
  int GetKeyWidth() const { return m_barsLeft - kBarsLeft; }
  int GetClientRight() const { return m_clientRight; }
  int GetFretHalfHeight() const { return m_fretHalfHeight; }
  const std::vector<Track>& GetTracks() const { return m_tracks; }
  // The bars drawn, from the first visible bar to the one cut by the right edge.
  const std::vector<Bar>& GetBars() const { return m_bars; }
  const std::vector<VisibleEntry>& GetVisibleTable() const { return m_table; }
  // Bars drawn whole (at most the table's size).
  int GetVisibleBarCount() const { return m_visibleCount; }

  // Hit tests on logical points.
  // The bar under x (the first visible bar left of the bars, the last bar right of them),
  // with the summed width of the visible bars before it.
  int BarAtPoint(CPoint p, int* preceding = nullptr) const;
  // The tick under x: never more than 10 ticks before the start of the bar under it.
  int TickAtPoint(CPoint p) const;
  // The first track whose band holds y; the last track when none does.
  int TrackAtPoint(CPoint p) const;
  // The string (0-5) under y in the track under the point.
  int StringAtPoint(CPoint p) const;
  // Tenths of the track's string spacing below its first tablature line (track -1: the
  // track under the point); not clamped.
  int TabPositionAtPoint(CPoint p, int track = -1) const;
  // The point of a tick on a line (tenths of the string spacing) of a track, y relative to
  // the track's origin. A tick before the first visible bar gives the bars' left x.
  CPoint PointFromTick(int tick, int line, bool absolute, int track) const;
  // The caret's top-left corner in device pixels for (string, tick) of a track, and its size.
  CPoint CaretPosition(int string, int tick, int track) const;
  CSize CaretSize() const;
  // A rectangle of logical units as (left tick, line under the top-left corner, right tick,
  // line under the bottom-right corner), lines in the track under each corner. With
  // widthByScale the right tick is the left one plus the width at the left bar's twips per
  // tick; without keepAbsolute both ticks count from the left bar's start.
  CRect RectToTicks(const CRect& logical, bool keepAbsolute, bool widthByScale) const;
  bool IsTrackOutOfRange(int track) const { return track < 0 || track >= static_cast<int>(m_tracks.size()); }
  // The tick moved to the grid of a note value within its bar.
  int SnapTickToGrid(int tick, int duration, int barIndex) const;
  // The tick's offset from its bar moved to the grid (never before the bar's start).
  static int SnapOffset(int offset, int duration, int barLength);

private:
  const CBarInfo2* BarAt(int i) const;
  // Where ticks go in a bar drawn at bar x 0 on the given track.
  void TickGeometry(int barIndex, int track, int* firstTickX, float* twipsPerTick) const;

  const CPageLayoutHost* m_song = nullptr;
  CScoreMapping m_mapping;
  int m_first = 0, m_lastBar = 0, m_barCount = 0;
  int m_barsLeft = kBarsLeft;
  int m_clientRight = 0;
  int m_fretHalfHeight = 0;
  std::vector<Track> m_tracks;
  std::vector<Bar> m_bars;
  std::vector<VisibleEntry> m_table;
  int m_visibleCount = 0;
};
