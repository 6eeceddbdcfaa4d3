#pragma once
// The texts a recording DC was asked to draw, each with the state it was drawn in.
#include <string>

#include "platform/gdi/recording_dc.h"

struct RecordedText {
  CPoint at;
  std::string text;
  COLORREF color;
  UINT align;
  LOGFONT font;
};

class RecordedTexts {
public:
  explicit RecordedTexts(CRecordingDC& dc) : m_dc(dc) {}
  std::size_t size() const { return m_dc.Find("TextOut").size(); }
  bool empty() const { return size() == 0; }
  RecordedText operator[](std::size_t i) const {
    const CRecordedCall c = m_dc.Find("TextOut").at(i);
    return {c.points.at(0), c.text, c.state.textColor, c.state.textAlign, c.state.font};
  }
  void clear() { m_dc.Clear(); }

private:
  CRecordingDC& m_dc;
};
