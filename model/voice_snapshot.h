#pragma once
// Copies of every track's edited voices, so that an edit the song refused halfway (a move
// whose paste was declined or cut short) can be undone whole.
#include <memory>
#include <vector>

class CEvent2;
class CQVX20Doc;

class CVoiceSnapshot {
public:
  explicit CVoiceSnapshot(CQVX20Doc& doc);
  ~CVoiceSnapshot();
  // Puts the copied voices back in place of the song's, their selected events selected again.
  void Restore(CQVX20Doc& doc);

private:
  std::vector<std::vector<std::unique_ptr<CEvent2>>> m_voices;  // per track, per voice
};
