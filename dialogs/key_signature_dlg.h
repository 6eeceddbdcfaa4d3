#pragma once
// Choosing a key signature by its sharps or flats, with a staff preview; and the popup of
// fret numbers 0-24 that opens under the pointer.
#include "model/theory/key_signature.h"
#include "platform/ui/dialog.h"

class CKeySignatureDlg : public CDialog {
public:
  static constexpr UINT IDD = 285;
  enum : UINT { IDC_SCROLL = 1153, IDC_NAME = 1063, IDC_PREVIEW = 1097 };
  static constexpr int kMaxSharps = 7;
  static constexpr int kClefGlyph = 178;
  static constexpr int kClefHeight = 980;

  explicit CKeySignatureDlg(QWidget* parent = nullptr);
  // Set before DoModal, read after OK.
  CKeySignature m_key;
  // The scroll position: -7 seven sharps .. 7 seven flats.
  int m_pos = 0;
  CString m_name;

  // A scroll bar code: -1 line up, 1 line down, -2 page up, 2 page down; or the thumb.
  void Scroll(int code);
  void Track(int pos);
  // The preview as drawn.
  QImage RenderPreview() const;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void paintEvent(QPaintEvent* e) override;

private:
  void TakeKey();
};

class CFretPickerDlg : public CDialog {
public:
  static constexpr UINT IDD = 244;
  static constexpr int kCells = 5;

  explicit CFretPickerDlg(QWidget* parent = nullptr);
  // The popup's top-left corner, in screen pixels.
  void SetPosition(QPoint screen) { m_point = screen; }
  // 0-24, or -1 when nothing was picked.
  int GetFret() const { return m_cell; }
  // The cell under a client point (-1 outside the grid).
  int CellAt(QPoint p) const;

  // The user's pointer, in client pixels.
  void Move(QPoint p);
  void ReleaseButton();
  void PressOutside();

protected:
  BOOL OnInitDialog() override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void OnCancel() override;

private:
  QPoint m_point;
  int m_cell = -1;
};
