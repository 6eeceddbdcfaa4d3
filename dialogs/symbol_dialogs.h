#pragma once
// The small edit dialogs of single symbols: the grace note, the bend amount, the colours
// of lines and shapes, and the label of a fretboard-diagram dot.
#include <cstdint>

#include "model/grace.h"
#include "platform/ui/dialog.h"

class CColorPalette;
class CQVXGraphic;
class FbdDot;
class CSpinButtonCtrl;

class CGraceNoteDlg : public CDialog {
public:
  static constexpr UINT IDD = 303;
  enum : UINT { IDC_OFFSET = 1063, IDC_SPIN = 1021, IDC_NO_STEM = 1059 };

  explicit CGraceNoteDlg(QWidget* parent = nullptr);
  // The copy being edited: the caller fills it before DoModal and reads it after OK.
  CQVXGrace m_grace;
  int m_fretOffset = 0;
  int m_stem = -1;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};

class CBendSymbolDlg : public CDialog {
public:
  static constexpr UINT IDD = 221;
  static constexpr UINT IDC_FIRST = 1132;  // 1132-1138: "None" to "2"

  explicit CBendSymbolDlg(QWidget* parent = nullptr);
  // 0 "None" to 6 "2", read after DoModal.
  std::uint8_t m_amount = 0;

protected:
  BOOL OnInitDialog() override;
};

class CSelectColorsDlg : public CDialog {
public:
  static constexpr UINT IDD = 252;
  enum : UINT {
    IDC_SET_FILL = 1182,
    IDC_NO_FILL = 1174,
    IDC_CHOOSE_FILL = 1000,
    IDC_SET_OUTLINE = 1183,
    IDC_NO_OUTLINE = 1173,
    IDC_CHOOSE_OUTLINE = 1001,
    IDC_THICKNESS = 1063,
    IDC_THICKNESS_SPIN = 1021,
    IDC_RED = 1175,  // sliders 1175-1177, their numbers 1179-1181
    IDC_RED_TEXT = 1179,
    IDC_PREVIEW = 1178,
  };
  static constexpr int kMaxThickness = 100;
  // Pen widths are twips, thicknesses thousandths of an inch.
  static int ThicknessOfWidth(int twips) { return static_cast<int>(twips / 1.44); }
  static int WidthOfThickness(int thousandths) { return static_cast<int>(thousandths * 1.44); }

  explicit CSelectColorsDlg(QWidget* parent = nullptr);
  ~CSelectColorsDlg() override;
  void SetSymbol(CQVXGraphic* symbol) { m_pSymbol = symbol; }
  CColorPalette* GetPalette() const { return m_palette; }

  COLORREF m_fill = 0;
  COLORREF m_outline = 0;
  int m_thickness = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void paintEvent(QPaintEvent* e) override;

private:
  enum class Shape { None, Rectangle, Ellipse, Line };
  bool TargetIsOutline() const;
  void ShowTarget();
  void OnSlider();
  void OnChoose(bool outline);
  void OnPick(COLORREF color);

  CQVXGraphic* m_pSymbol = nullptr;
  Shape m_shape = Shape::None;
  CColorPalette* m_palette = nullptr;
  CSpinButtonCtrl* m_spin = nullptr;
  int m_loadedThickness = 0;
};

class CDotLabelDlg : public CDialog {
public:
  static constexpr UINT IDD = 253;
  enum : UINT { IDC_LABEL = 1063, IDC_COLOR = 1184 };
  static constexpr int kMaxLabel = 255;  // what a dot stores

  explicit CDotLabelDlg(QWidget* parent = nullptr);
  void SetDot(FbdDot* dot);
  // The screen point the dialog sits just above, centred.
  void SetPosition(QPoint screen) { m_point = screen; }

  CString m_label;
  COLORREF m_color = 0;
  bool m_colorChosen = false;
  bool m_textChanged = false;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
  void paintEvent(QPaintEvent* e) override;

private:
  FbdDot* m_pDot = nullptr;
  QPoint m_point;
};
