/*
 * Keeps the list, the description box and the document's loops in step. List items stand in the
 * same order as the loops, so an item's number serves as the loop's index. m_selected points into
 * the document's loops without owning one, and RefillLoops sets it anew after loops are added or
 * deleted. While m_filling is set, index changes made by the code do not count as a choice.
 * Description text goes back to the loop when its box loses the focus.
 */
#include "views/saved_loops_view.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "dialogs/small_dialogs.h"
#include "model/document.h"
#include "model/repeat.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/ui/ui_text.h"
#include "views/pane_support.h"

namespace {
constexpr COLORREF kPaneGrey = 0xC0C0C0;
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;
}  // namespace

CTabPropertyView::CTabPropertyView() {
  setMinimumSize(0, 0);
  QFont font("MS Sans Serif");
  font.setPixelSize(14);
  m_description = new QPlainTextEdit(this);
  m_description->setFont(font);
  m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_description->setContextMenuPolicy(Qt::CustomContextMenu);
  // The box is a child widget with its own focus events; the filter lets the pane see them.
  m_description->installEventFilter(this);
  QObject::connect(m_description, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PanePopupMenu(this, kMenu, 0, m_description->mapToGlobal(at));
  });
  m_list = new QComboBox(this);
  m_list->setFont(font);
  QObject::connect(m_list, &QComboBox::currentIndexChanged, this, [this](int item) {
    // The signal also fires when code changes the current item, for example when the first item
    // enters an empty list. Without the flag each refill would run OnLoopChosen and call
    // SelectLoop.
    if (!m_filling) OnLoopChosen(item);
  });
  m_commandMap.On(cmd::NewLoop, [this] { OnNew(); });
  m_commandMap.On(cmd::EditLoop, [this] { OnEdit(); });
  m_commandMap.On(cmd::EditDelete, [this] { OnDelete(); });
  // Save Repeat does nothing while the pane is active.
  m_commandMap.On(cmd::SaveRepeat, [] {});
}

CQVX20Doc* CTabPropertyView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

void CTabPropertyView::resizeEvent(QResizeEvent* event) {
  CView::resizeEvent(event);
  // In a pane narrower than the margins the sizes stop at 0 and do not turn negative.
  m_list->setGeometry(15, 14, std::max(0, width() - 15), m_list->sizeHint().height());
  m_description->setGeometry(17, 44, std::max(0, width() - 19), std::max(0, height() - 47));
}

void CTabPropertyView::OnDraw(CDC* dc) {
  dc->FillSolidRect(0, 0, width(), height(), kPaneGrey);
  dc->FillSolidRect(0, 0, kLeftBand, height(), kBlack);
  dc->FillSolidRect(0, 0, width(), kTopBand, kBlack);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SetTextAlign(TA_LEFT | TA_TOP);
  CFont upright;
  // Angles are in tenths of a degree: 900 turns the text a quarter turn, so it reads upwards along
  // the left band.
  upright.CreateFont(14, 0, 900, 900, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  CFont* old = dc->SelectObject(&upright);
  dc->TextOut(-2, 50, "Loops");
  CFont band;
  band.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  dc->SelectObject(&band);
  dc->TextOut(20, 0, "New    Edit    Delete");
  // Takes the last local font out of the DC before both are destroyed.
  dc->SelectObject(old);
}

// The limits match the words OnDraw writes from x 20 on, so text and limits must change together.
// Within the band x 14 to 44 is New, 45 to 77 Edit and 78 to 110 Delete; a click at (50, 5) gives
// EditLoop.
UINT CTabPropertyView::BandCommandAt(CPoint p) {
  if (p.x <= kLeftBand || p.y >= kTopBand) return 0;
  if (p.x <= 44) return cmd::NewLoop;
  if (p.x <= 77) return cmd::EditLoop;
  if (p.x <= 110) return cmd::EditDelete;
  return 0;
}

void CTabPropertyView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  // Sent as a command, so a click in the band ends in the same handlers as the menu.
  if (const UINT id = BandCommandAt(CPoint(p.x(), p.y()))) OnCmdMsg(id, nullptr);
}

bool CTabPropertyView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_description && event->type() == QEvent::FocusOut) StoreDescription();
  // The event is passed on, so the box still handles its own loss of focus.
  return CView::eventFilter(watched, event);
}

// ---- the list

int CTabPropertyView::IndexOf(const CQVXRepeat* loop) const {
  // Compares addresses and does not read the loop, so a pointer that is no longer in the list
  // gives -1.
  CQVX20Doc* doc = GetSong();
  if (!doc || !loop) return -1;
  const auto& loops = doc->GetLoops();
  for (std::size_t i = 0; i < loops.size(); ++i)
    if (loops[i].get() == loop) return static_cast<int>(i);
  return -1;
}

void CTabPropertyView::OnInitialUpdate() { RefillLoops(); }

void CTabPropertyView::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  if (hint == static_cast<LPARAM>(UpdateHint::Loops)) RefillLoops();
}

// Goes back to the first loop, or to none when the song has no loops. Unlike OnLoopChosen it does
// not call SelectLoop.
void CTabPropertyView::RefillLoops() {
  CQVX20Doc* doc = GetSong();
  m_filling = true;
  m_list->clear();
  if (doc)
    for (const auto& loop : doc->GetLoops()) m_list->addItem(ToUi(loop->GetTitle()));
  m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
  m_filling = false;
  m_selected = doc && !doc->GetLoops().empty() ? doc->GetLoops().front().get() : nullptr;
  ShowDescription(m_selected);
}

void CTabPropertyView::ShowDescription(const CQVXRepeat* loop) {
  m_description->setPlainText(loop ? ToUi(loop->GetDescription()) : QString(kNoLoopText));
}

void CTabPropertyView::OnLoopChosen(int item) {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  const auto& loops = doc->GetLoops();
  // Item -1, an empty list, ends as a null loop, which shows the default text and is passed to
  // SelectLoop too.
  m_selected = item >= 0 && item < static_cast<int>(loops.size()) ? loops[static_cast<std::size_t>(item)].get() : nullptr;
  ShowDescription(m_selected);
  doc->SelectLoop(m_selected);
}

void CTabPropertyView::StoreDescription() {
  CQVX20Doc* doc = GetSong();
  if (!doc || !m_selected || IndexOf(m_selected) < 0) return;
  const CString text = FromUi(m_description->toPlainText());
  // Losing the focus without a change to the text must not mark the song modified.
  if (text == m_selected->GetDescription()) return;
  m_selected->SetDescription(text);
  doc->SetInfoChanged(TRUE);
  // Loop 0 is never stored; the others are part of the song.
  if (IndexOf(m_selected) > 0) doc->SetModifiedFlag();
}

// ---- New, Edit, Delete

void CTabPropertyView::OnNew() {
  CQVX20Doc* doc = GetSong();
  if (!doc || doc->GetLoops().empty()) return;
  CLoopEditorDlg dlg(this);
  // Loop 0 supplies the starting values, which is why an empty loop list returns above. The dialog
  // works on its own copy, so cancelling changes nothing in the song.
  dlg.m_loop.CopyFrom(*doc->GetLoops().front());
  dlg.m_loop.SetTitle("");
  dlg.m_loop.SetDescription("");
  if (dlg.DoModal() != IDOK) return;
  auto loop = std::make_unique<CQVXRepeat>(doc);
  loop->CopyFrom(dlg.m_loop);
  CQVXRepeat* added = doc->AddLoop(std::move(loop));
  RefillLoops();
  // RefillLoops has just chosen the first loop, so the new one at the end is chosen here. With the
  // signal muted, the steps of OnLoopChosen follow by hand.
  m_filling = true;
  m_list->setCurrentIndex(m_list->count() - 1);
  m_filling = false;
  m_selected = added;
  ShowDescription(added);
  doc->SelectLoop(added);
  doc->SetInfoChanged(TRUE);
  doc->SetModifiedFlag();
}

void CTabPropertyView::OnEdit() {
  CQVX20Doc* doc = GetSong();
  const int index = IndexOf(m_selected);
  if (!doc || index < 0) return;
  CLoopEditorDlg dlg(this);
  dlg.m_loop.CopyFrom(*m_selected);
  if (dlg.DoModal() != IDOK) return;
  // The dialog's copy is written into the existing loop, so m_selected and the loop's place in the
  // list stay valid.
  m_selected->CopyFrom(dlg.m_loop);
  ShowDescription(m_selected);
  // The list shows the new title at once.
  m_list->setItemText(index, ToUi(m_selected->GetTitle()));
  doc->SetInfoChanged(TRUE);
  if (index > 0) doc->SetModifiedFlag();
}

void CTabPropertyView::OnDelete() {
  CQVX20Doc* doc = GetSong();
  if (!doc) return;
  if (AfxMessageBox(kDeleteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const int index = m_list->currentIndex();
  // Covers both the Default loop at 0 and an empty list at -1. The refusal comes after the
  // question has been answered with Yes.
  if (index < 1) {
    AfxMessageBox(kDefaultRefusal);
    return;
  }
  if (!doc->DeleteLoop(index)) return;
  // m_selected may still point to the deleted loop until the refill replaces it.
  RefillLoops();
  doc->SetInfoChanged(TRUE);
  doc->SetModifiedFlag();
}
