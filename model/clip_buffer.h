#pragma once
// The program's own copy buffer for Copy, Cut and Paste of notes: copies of the copied
// events (with their notes and relative track numbers) and copies of the symbols that were
// selected with them. Holding copies, never the song's objects, keeps a Paste after a Cut
// or after closing the song safe, and keeps Copy from changing the song.
#include <memory>
#include <vector>

#include "model/event.h"
#include "model/symbols/symbol.h"
#include "platform/core/object.h"

class CClipBuffer : public CObject {
  QVX_DECLARE_CLASS(CClipBuffer, CObject)
public:
  static constexpr int kEmpty = 255;

  CClipBuffer() = default;
  ~CClipBuffer() override = default;

  // Empties the symbol list, then the events.
  void Clear();
  // Appends a copy of the event with its notes and track index.
  void AddEvent(const CEvent2& event);
  // Appends a copy of the symbol, keeping its track.
  void AddSymbol(const CQVXSymbol* symbol);

  const std::vector<std::unique_ptr<CEvent2>>& GetEvents() const { return m_events; }
  const std::vector<std::unique_ptr<CQVXSymbol>>& GetSymbols() const { return m_symbols; }

  // Shifts the copies' track numbers so that the lowest becomes 0 and returns the amount
  // removed; symbols of every track (255) keep that and take no part. 255 when empty.
  int NormalizeTracks();
  // Empties out, then lists the events of one relative track in buffer order; false when
  // there are none.
  bool GetTrackEvents(const int& track, std::vector<CEvent2*>& out) const;

private:
  std::vector<std::unique_ptr<CEvent2>> m_events;
  std::vector<std::unique_ptr<CQVXSymbol>> m_symbols;
};
