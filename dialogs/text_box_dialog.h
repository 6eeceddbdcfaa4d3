#pragma once
// The text box dialog: text, face, size, bold, italic, underline, alignment and colour,
// with the text shown in its font. OK writes into the text box and makes its font the
// default for new text boxes.
#include <QFont>

#include "platform/ui/dialog.h"

class CQVXText;

class CTextBoxDialog : public CDialog {
public:
  static constexpr UINT IDD = 222;
  enum : UINT {
    IDC_TEXT = 1133,
    IDC_FACE = 1134,
    IDC_SIZE = 1135,
    IDC_LEFT = 1140,  // 1140-1142: left, right, centre
    IDC_BOLD = 1145,
    IDC_ITALIC = 1146,
    IDC_UNDERLINE = 1147,
    IDC_COLOR = 1184,
  };
  static constexpr int kMaxSizeChars = 5;
  static constexpr double kMinPoints = 1, kMaxPoints = 1638;  // twentieths fit 16 bits

  // Copies the text box's values into the dialog.
  CTextBoxDialog(CQVXText* text, QWidget* parent = nullptr);

  // "12.0" for 240 twentieths; a size text back in twentieths (truncated), or -1 when it is
  // no number within the limits.
  static CString SizeText(int twentieths);
  static int ParseSize(const CString& text);
  // The font the text is shown in.
  QFont PreviewFont() const;

  CString m_face, m_size, m_text;
  BOOL m_bold = FALSE, m_italic = FALSE, m_underline = FALSE;
  int m_align = 0;
  COLORREF m_color = 0;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

private:
  void Preview();
  CQVXText* m_pText;
};
