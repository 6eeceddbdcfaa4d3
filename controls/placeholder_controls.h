#pragma once
// The module's placeholder controls: a demonstration of the document-hosting control (3),
// an unfinished panel of note buttons (5) and three controls that draw an ellipse (6, 7,
// 10). Each has its about box and nothing else to offer a page.
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <vector>

#include "controls/activex_doc_control.h"

class QLabel;
class QRubberBand;

namespace qvxtools {

class CQVXCtrlDoc : public CControlDocument {
public:
  // Empty handlers for the transport, loop and metronome buttons.
  bool OnCommand(UINT id, bool run) override;
};

class CQVXCtrlView : public CControlView {
public:
  explicit CQVXCtrlView(QWidget* parent) : CControlView(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void OnDraw(CDC& dc) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int m_clientWidth = 0, m_clientHeight = 0;
  int m_zoomX = 75, m_zoomY = 75;
  QPoint m_anchor;
  QRubberBand* m_band = nullptr;
};

// Toolbar 271 over a splitter of two demonstration views, 50 and 100 high.
class CQVXCtrlFrame : public CControlFrame {
public:
  static constexpr int kFirstPaneId = 0xE900;
  QSplitter* GetSplitter() const { return m_splitter; }

protected:
  int OnCreate(CCreateContext& context) override;
  bool OnCreateClient(CCreateContext& context) override;

private:
  QSplitter* m_splitter = nullptr;
};

class CQVXTool3Ctrl : public CActiveXDocControl {
public:
  CQVXTool3Ctrl();
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
};

class CQVXTool5Ctrl : public COleControl {
public:
  static constexpr UINT kFirstLetterId = 32808;
  static constexpr UINT kStartId = 32815;

  CQVXTool5Ctrl();
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
  void OnDraw(CDC* dc, const CRect& bounds) override;
  const std::vector<QPushButton*>& GetLetterButtons() const { return m_letters; }
  QPushButton* GetStartButton() const { return m_start; }

protected:
  int OnCreate() override;
  void OnSize(int cx, int cy) override;

private:
  std::vector<QPushButton*> m_letters;
  QPushButton* m_start = nullptr;
  QLabel* m_labels[2] = {};
  COLORREF m_backColor = RGB(255, 255, 255);
};

// White, with an ellipse that fills the control.
class CEllipseControl : public COleControl {
public:
  void OnDraw(CDC* dc, const CRect& bounds) override;

protected:
  using COleControl::COleControl;
};

class CQVXTool6Ctrl : public CEllipseControl {
public:
  CQVXTool6Ctrl();
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
};

class CQVXTool7Ctrl : public CEllipseControl {
public:
  CQVXTool7Ctrl();
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
  CSize GetLastSize() const { return CSize(m_width, m_height); }

protected:
  void OnSize(int cx, int cy) override {
    m_width = cx;
    m_height = cy;
  }

private:
  int m_width = 0, m_height = 0;
};

class CQVXTools10Ctrl : public CEllipseControl {
public:
  CQVXTools10Ctrl();
  static const CDispatchInterface& ClassInterface();
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
};

}  // namespace qvxtools
