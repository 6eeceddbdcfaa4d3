#pragma once
// A small window that shows one line of text centred in bold, in its colours.
#include <QWidget>

#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"
#include "platform/core/types.h"

class CDC;

namespace qvxtools {

class CLabelWnd : public QWidget {
public:
  static constexpr int kId = 1000;

  CLabelWnd() = default;
  // A visible child of parent over rect.
  BOOL Create(const CString& text, const CRect& rect, COLORREF textColor, COLORREF backColor, QWidget* parent);
  const CString& GetText() const { return m_text; }
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF GetBackColor() const { return m_backColor; }
  // The label's drawing at its size.
  void Draw(CDC& dc) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  COLORREF m_textColor = 0;
  COLORREF m_backColor = 0;
  CString m_text;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace qvxtools
