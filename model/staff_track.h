#pragma once
// The track an attached MIDI file adds: copies of one MIDI track's events, shown as an
// empty five-line staff with the key signature. It is not edited, not drawn as tablature
// and not saved (the song keeps and plays the attached events itself).
#include <memory>
#include <vector>

#include "model/midi_file_event.h"
#include "model/track_base.h"

class CStaffTrack : public CTrackBase {
public:
  static constexpr int kListCount = 4;  // only the first is filled
  using EventList = std::vector<std::unique_ptr<CMidiFileEvent>>;

  CStaffTrack();
  ~CStaffTrack() override;

  const EventList& GetEvents(int list = 0) const { return m_events[list & 3]; }
  // Appends a copy to the first list.
  void AddEvent(const CMidiFileEvent& e) { m_events[0].push_back(std::make_unique<CMidiFileEvent>(e)); }

  void DrawNotationBar(int bar, CDC* dc, int x, int y, int ignored, float scale, BOOL keyChange) override;

private:
  EventList m_events[kListCount];
};
