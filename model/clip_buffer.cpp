/*
 * Keeps its own copies of events and symbols, renumbers their tracks from 0 and lists the events
 * of one track.
 */
#include "model/clip_buffer.h"

#include <algorithm>

void CClipBuffer::Clear() {
  m_symbols.clear();
  m_events.clear();
}

void CClipBuffer::AddEvent(const CEvent2& event) {
  auto copy = std::make_unique<CEvent2>();
  *copy = event;
  m_events.push_back(std::move(copy));
}

void CClipBuffer::AddSymbol(const CQVXSymbol* symbol) {
  if (!symbol) return;
  // The type picks the class to create, so CopyFrom fills an object of the matching kind.
  std::unique_ptr<CQVXSymbol> copy = CreateSymbolByType(symbol->GetType());
  copy->CopyFrom(*symbol);
  copy->SetTrack(static_cast<std::uint8_t>(symbol->GetTrack()));
  copy->SetOwner(nullptr);  // the copy belongs to no part of any song
  m_symbols.push_back(std::move(copy));
}

// Events on tracks 2 and 4 with a symbol on track 3 become 0, 2 and 1, and 2 is returned.
int CClipBuffer::NormalizeTracks() {
  int m = kEmpty;
  for (const auto& e : m_events) m = std::min(m, e->GetTrackIndex());
  for (const auto& s : m_symbols)
    if (s->GetTrack() >= 0) m = std::min(m, s->GetTrack());
  if (m == kEmpty) return m;
  for (auto& e : m_events) e->SetTrackIndex(e->GetTrackIndex() - m);
  for (auto& s : m_symbols)
    if (s->GetTrack() >= 0) s->SetTrack(static_cast<std::uint8_t>(s->GetTrack() - m));
  return m;
}

// The listed pointers stay owned by the buffer and die with Clear.
bool CClipBuffer::GetTrackEvents(const int& track, std::vector<CEvent2*>& out) const {
  out.clear();
  for (const auto& e : m_events)
    if (e->GetTrackIndex() == track) out.push_back(e.get());
  return !out.empty();
}
