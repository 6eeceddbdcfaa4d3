#pragma once
// Two small modal dialogs of the song: choosing the current track from a list, and the
// read-only list of the song's tempo and its tempo changes.
#include "platform/ui/dialog.h"

class CQVX20Doc;

class CSelectTrackDlg : public CDialog {
public:
  static constexpr UINT IDD = 292;
  enum : UINT { IDC_TRACKS = 1033 };

  explicit CSelectTrackDlg(QWidget* parent = nullptr);
  // In: the track to select; out, after OK: the chosen one (unchanged without a selection).
  int m_track = 0;
  CQVX20Doc* m_pDoc = nullptr;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

class CTemposDialog : public CDialog {
public:
  static constexpr UINT IDD = 194;
  enum : UINT { IDC_TEMPOS = 1033, IDC_TEMPO = 1063, IDC_NEW = 1069, IDC_DELETE = 1070 };

  explicit CTemposDialog(QWidget* parent = nullptr);
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

  // The list's lines: the song's tempo, then each change with its tick and tempo.
  static CString InitialTempoLine(float bpm);
  static CString TempoChangeLine(unsigned tick, float factor, float songBpm);

protected:
  BOOL OnInitDialog() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};
