#pragma once
// A chord name written in the music font above an event. It moves only sideways.
#include <functional>

#include "model/symbols/symbol.h"
#include "platform/core/bytestring.h"

class CQVXChordText : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXChordText, CQVXSymbol)
public:
  static constexpr int kCharWidth = 30;  // box width per character of a converted name
  static constexpr int kFontHeight = 15;  // times the vertical scale
  static constexpr int kFontOrientation = 20;

  // The chord name dialog, installed by the dialog layer: true when the user confirmed,
  // with the edited name in name.
  using Editor = std::function<bool(CString& name, CWnd* parent)>;
  static void SetEditor(Editor editor);

  CQVXChordText();
  // A name converted from an older event record: the box is as wide as its characters.
  explicit CQVXChordText(std::string_view name);

  const CString& GetText() const { return m_text; }
  void SetText(std::string_view text) { m_text = CString(text); }

  int EditProperties(int x, int y, CWnd* parent) override;
  void CopyFrom(const CQVXSymbol& other) override;
  // Moves x only.
  void Offset(int dx, int dy) override;
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

  // No resize handles, and a drag keeps the top and bottom.
  UINT GetHandleMask() const override { return 0; }
  void OnChangedRect(const CRect& oldRect) override;

private:
  CString m_text;
};
