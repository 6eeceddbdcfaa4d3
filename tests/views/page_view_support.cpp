#include "views/page_view_support.h"

#include "model/page.h"
#include "model/rectangle_symbol.h"
#include "platform/core/profile.h"
#include "platform/gdi/dc.h"
#include "views/song_fixture_support.h"

namespace {
class ProbeCmdUI : public CCmdUI {
public:
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int) override {}
  void SetText(std::string_view) override {}
  bool enabled = false;
};
}  // namespace

void PageViewFixture::SetUp() {
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  BuildFixtureSong(doc, 40, 1);
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  if (!doc.IsEditing()) doc.ToggleEditing();
  CPageViewTools::Set(&tools);
  oldLoop = CRectTracker::SetTrackLoop(&loop);
  oldLineLoop = CLineEndTracker::SetTrackLoop(&loop);
  view = std::make_unique<CQVX20PageView>();
  view->resize(700, 900);
  view->SetDocument(&doc);
  view->OnInitialUpdate();
}

void PageViewFixture::TearDown() {
  view.reset();
  CRectTracker::SetTrackLoop(oldLoop);
  CLineEndTracker::SetTrackLoop(oldLineLoop);
  CPageViewTools::Set(nullptr);
  SetProfilePath("");
}

CQVXSymbol* PageViewFixture::AddBox(int x, int y, int w, int h) {
  auto r = std::make_unique<CQVXRectangle>();
  r->SetPosition(x, y, FALSE);
  r->SetSize(CSize(w, h));
  r->SetDocument(&doc);
  return Page().AddSymbol(std::move(r));
}

void PageViewFixture::ClearPage() {
  doc.ClearSymbolSelection();
  for (int i = Page().GetSymbolCount() - 1; i >= 0; --i) {
    CQVXSymbol* s = Page().GetSymbol(i);
    if (s->GetType() != static_cast<std::uint8_t>(SymbolType::StavesLayer)) s->DeleteFromOwner();
  }
}

CPoint PageViewFixture::At(const CQVXSymbol* s) const { return view->PageToDevice(s->GetNormalizedRect()).CenterPoint(); }

void PageViewFixture::DrawView() {
  CDC dc;
  view->OnPrepareDC(&dc, nullptr);
  view->OnDraw(&dc);
}

void PageViewFixture::Click(CPoint p, UINT flags) {
  DrawView();
  view->OnLButtonDown(flags | 0x0001, p);
  DrawView();
}

bool PageViewFixture::Enabled(UINT id) {
  ProbeCmdUI ui;
  ui.m_nID = id;
  view->OnCmdMsg(id, &ui);
  return ui.enabled;
}
