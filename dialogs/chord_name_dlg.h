#pragma once
// The chord name dialog: one edit box in the music font, where a typed "b" becomes a flat
// ("-") and "#" a sharp ("+"). Enter accepts, Escape and the close box cancel.
#include "platform/ui/dialog.h"

class CChordNameDlg : public CDialog {
public:
  static constexpr UINT IDD = 282;
  static constexpr UINT IDC_NAME = 1063;
  static constexpr int kMaxChars = 255;

  explicit CChordNameDlg(QWidget* parent = nullptr);
  ~CChordNameDlg() override;

  // The program's accidentals for the typed ones.
  static CString RewriteAccidentals(const CString& text);

  CString m_strName;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void OnNameChanged();
};

// Installs the dialog as the editor of chord names placed in songs: the name changes only
// when the dialog is accepted.
void InstallChordNameEditor();
