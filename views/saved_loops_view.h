#pragma once
// The saved-loops pane beside the fretboard pane: the song's loops in a list (loop 0 is the
// "Default" loop), the chosen loop's description, and New, Edit and Delete in its top band
// and in the description's menu. Choosing a loop makes it the one Play repeats.
#include "platform/ui/view.h"
#include "res/command_ids.h"
#include "views/song_context.h"

class CQVX20Doc;
class CQVXRepeat;
class QComboBox;
class QPlainTextEdit;

class CTabPropertyView : public CView, public CSongPane {
  QVX_DECLARE_CLASS(CTabPropertyView, CView)
public:
  static constexpr UINT kMenu = 308;  // popup 0 "Repeat Edit"
  static constexpr int kLeftBand = 13, kTopBand = 12;
  static constexpr const char* kNoLoopText = "Default Repeat -- Shang Hai!";
  static constexpr const char* kDeleteQuestion =
      "You are about to delete a saved loop. Are you sure that you want to do this?";
  static constexpr const char* kDefaultRefusal = "You cannot delete the Default Loop.";

  CTabPropertyView();

  CQVX20Doc* GetSong() const;
  QComboBox* GetLoopList() const { return m_list; }
  QPlainTextEdit* GetDescriptionBox() const { return m_description; }
  CQVXRepeat* GetSelectedLoop() const { return m_selected; }

  // The command of a click in the top band, 0 for none.
  static UINT BandCommandAt(CPoint p);
  void RefillLoops();
  // The list's item became the chosen one.
  void OnLoopChosen(int item);
  // The description box lost the focus: its text is the chosen loop's description.
  void StoreDescription();
  void OnNew();
  void OnEdit();
  void OnDelete();

  void OnInitialUpdate() override;
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowDescription(const CQVXRepeat* loop);
  int IndexOf(const CQVXRepeat* loop) const;

  QPlainTextEdit* m_description = nullptr;
  QComboBox* m_list = nullptr;
  CQVXRepeat* m_selected = nullptr;
  bool m_filling = false;
};
