#pragma once
// A drawing device for the symbol tests: it records text with its font and clip, lines,
// and the tracker's frames, and measures text with fixed widths so boxes can be predicted.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"

struct SymbolRecord {
  struct Text {
    CPoint at;  // logical
    std::string text;
    COLORREF color;
    UINT align;
    LOGFONT font;
    std::optional<CRect> clip;  // device
  };
  std::vector<Text> texts;
  std::vector<std::vector<CPoint>> lines;  // logical
  std::vector<CRect> frames;               // device pixels
  std::string order;                       // 'T' text, 'L' line, 'F' frame, as drawn
};

class SymbolRecorder : public CDCDevice {
public:
  explicit SymbolRecorder(SymbolRecord* log) : m_log(log) {}

  // Logical width of each byte when measured; bytes not listed are kDefaultWidth.
  std::map<char, int> widths;
  static constexpr int kDefaultWidth = 100;
  static constexpr int kLineHeight = 288;

  void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT, const CRect*, const int*) override {
    m_log->texts.push_back({p, std::string(text), s.textColor, s.textAlign, s.font, s.clip});
    m_log->order += 'T';
  }
  void Polyline(const CDCState&, const CPoint* pts, int count) override {
    m_log->lines.emplace_back(pts, pts + count);
    m_log->order += 'L';
  }
  void Rectangle(const CDCState& s, const CRect& r) override {
    m_log->frames.push_back(CRect(LogicalToDevice(s, r.TopLeft()), LogicalToDevice(s, r.BottomRight())));
    m_log->order += 'F';
  }
  CSize GetTextExtent(const CDCState&, std::string_view text) override {
    int w = 0;
    for (char c : text) {
      auto it = widths.find(c);
      w += it == widths.end() ? kDefaultWidth : it->second;
    }
    return {w, kLineHeight};
  }
  // A surface large enough that clips are the boxes drawn into.
  int GetDeviceCaps(int index) const override {
    if (index == HORZRES || index == VERTRES) return 100000;
    return CDCDevice::GetDeviceCaps(index);
  }
  void GetTextMetrics(const CDCState& s, TEXTMETRIC* tm) override {
    *tm = TEXTMETRIC{};
    tm->tmHeight = kLineHeight;
    tm->tmWeight = s.font.lfWeight;
  }

private:
  SymbolRecord* m_log;
};

struct RecordingDC {
  SymbolRecord log;
  SymbolRecorder* device;
  std::unique_ptr<CDC> dc;
  RecordingDC() {
    auto d = std::make_unique<SymbolRecorder>(&log);
    device = d.get();
    dc = std::make_unique<CDC>(std::move(d));
  }
  // Twips, y up, one twip a pixel: device = (x, -y).
  void SetPageMapping() {
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(1, -1);
    dc->SetViewportExt(1, 1);
  }
  // The score view's mapping: twips, y up, 1440 twips = 100 pixels.
  void SetScoreMapping() {
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowExt(1440, -1440);
    dc->SetViewportExt(100, 100);
  }
};

inline std::vector<std::uint8_t> ByteList(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}
