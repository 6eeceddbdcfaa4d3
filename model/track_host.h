#pragma once
// What a track asks of the song that holds it: the bars, the editing state the views share
// and the "Note Length Control" setting. The document implements it; tests hand in fakes.
#include "platform/core/types.h"

class CBarInfo2;

class CTrackHost {
public:
  static constexpr int kAllVoices = 2;  // the current voice when every voice is edited

  virtual ~CTrackHost() = default;
  virtual int GetBarCount() const = 0;
  // Bar i of the song; null outside the list.
  virtual CBarInfo2* GetBarAt(int i) const = 0;
  virtual BOOL IsEditing() const = 0;
  // 0 or 1, or kAllVoices.
  virtual int GetCurrentVoice() const = 0;
  // Nonzero: a note whose length does not fit its place is refused.
  virtual int GetLengthControl() const = 0;
};
