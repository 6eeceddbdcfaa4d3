#pragma once
// Copies of every track's edited voices, so that an edit the song refused halfway (a move
// whose paste was declined or cut short) can be undone whole.
#include <memory>
#include <vector>

class CEvent2;
class CTrackBase;

// What a snapshot takes from and puts back into the song: its tracks, its selected events,
// its play list and its bar/event index. The document implements it.
class IVoiceSnapshotHost {
public:
  virtual ~IVoiceSnapshotHost() = default;
  virtual int GetTrackCount() const = 0;
  // Track i; null outside the list.
  virtual CTrackBase* GetTrack(int i) const = 0;
  // Deselects the notes of the selected events; forget empties the list (0), otherwise
  // the list's size is returned.
  virtual int ClearEventSelection(int forget) = 0;
  // The event joins the selected events, once.
  virtual void AddToEventSelection(CEvent2* e) = 0;
  virtual std::vector<CEvent2*>& GetPlayList() = 0;
  // track -1: every track.
  virtual void RebuildBarEventIndex(int track) = 0;
};

class CVoiceSnapshot {
public:
  explicit CVoiceSnapshot(IVoiceSnapshotHost& song);
  ~CVoiceSnapshot();
  // Puts the copied voices back in place of the song's, their selected events selected again.
  void Restore(IVoiceSnapshotHost& song);

private:
  std::vector<std::vector<std::unique_ptr<CEvent2>>> m_voices;  // per track, per voice
};
