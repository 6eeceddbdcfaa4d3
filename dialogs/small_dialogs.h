#pragma once
// The loop editor (a loop's title and description), the one-line input dialog, and the
// text import dialog that shows a text file in a fixed-pitch font.
#include "model/repeat.h"
#include "platform/ui/dialog.h"
#include "res/command_ids.h"

class CLoopEditorDlg : public CDialog {
public:
  static constexpr UINT IDD = 295;
  enum : UINT { IDC_TITLE = 1063, IDC_DESCRIPTION = 1190 };

  explicit CLoopEditorDlg(QWidget* parent = nullptr);
  // The caller copies the loop in before DoModal and out after OK.
  CQVXRepeat m_loop;
  CString m_title, m_description;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};

class CInputDlg : public CDialog {
public:
  static constexpr UINT IDD = 309;
  enum : UINT { IDC_PROMPT = 1097, IDC_ANSWER = 1063 };

  explicit CInputDlg(QWidget* parent = nullptr);
  void SetPrompt(const CString& prompt) { m_prompt = prompt; }
  void SetText(const CString& text) { m_answer = text; }
  const CString& GetText() const { return m_answer; }
  // The answer as a decimal number: leading blanks and a sign, then digits up to the first
  // other character; 0 when it starts with no number.
  int GetInt() const { return ParseInt(m_answer); }
  static int ParseInt(const CString& text);

  CString m_answer, m_prompt;

protected:
  void DoDataExchange(CDataExchange& dx) override;
};

class CImportTabDialog : public CDialog {
public:
  static constexpr UINT IDD = 288;
  enum : UINT { IDC_TEXT = 1063 };
  static constexpr const char* kFilter = "ASCII Tablature (*.tab *.txt);;All Files (*)";

  explicit CImportTabDialog(QWidget* parent = nullptr);
  // Reads a file into the text (up to its first zero byte); false, with the user told,
  // when it cannot be read.
  bool ReadFile(const CString& path);
  // The Open command: asks for a file and shows it.
  void OnFileOpen();

  CString m_text;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};
