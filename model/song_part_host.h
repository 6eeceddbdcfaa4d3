#pragma once
// What a song's parts read of the song that holds them: its tempo, its key signatures, its
// own tuning and its tracks. The document implements it; a part keeps the song it belongs
// to and asks it through SongPartHostOf.
#include <memory>
#include <vector>

class CKeySignature;
class CQVX20Doc;
class CQVXTuning;
class CTrackBase;

class ISongPartHost {
public:
  static constexpr float kDefaultTempo = 100.0f;

  virtual ~ISongPartHost() = default;
  // Beats per minute.
  virtual float GetTempo() const = 0;
  virtual const std::vector<std::unique_ptr<CKeySignature>>& GetKeySignatures() const = 0;
  // The song's own tuning, which a track without one plays in.
  virtual const CQVXTuning& GetTuning() const = 0;
  // Track i; null outside the list.
  virtual CTrackBase* GetTrack(int i) const = 0;
};

// The song a part belongs to; null for no song. Defined with the document.
ISongPartHost* SongPartHostOf(CQVX20Doc* doc);
