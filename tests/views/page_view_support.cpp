/*
 * Sets up a page view for tests: a laid-out song in editing mode, a view on it, and scripted tools
 * and tracking loops in place of the real ones. SetUp installs those as shared pointers before it
 * makes the view; TearDown destroys the view first and then puts the former loops back. The click
 * and command helpers call the view's handlers directly, without real mouse input. AddPageSymbols
 * needs no fixture and fills the first page of a given song with sample symbols.
 */
#include "views/page_view_support.h"

#include "model/chord.h"
#include "model/pages/page.h"
#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/core/profile.h"
#include "platform/gdi/dc.h"
#include "views/song_fixture_support.h"

namespace {
// Records only the last Enable call. It starts as false, so a command that the view never answers
// counts as disabled.
class ProbeCmdUI : public CCmdUI {
public:
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int) override {}
  void SetText(std::string_view) override {}
  bool enabled = false;
};
}  // namespace

void PageViewFixture::SetUp() {
  // Keeps the settings in the fixture's temporary directory, apart from the user's own.
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  BuildFixtureSong(doc, 40, 1);
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  // The call is a toggle, so it must be skipped when editing is already on.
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
  // The view uses the song, the tools and the loops, so it goes while they are still in place.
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
  // The selection holds plain pointers to the symbols about to be deleted.
  doc.ClearSymbolSelection();
  // Runs backwards, because each deletion shifts the symbols after it down by one.
  for (int i = Page().GetSymbolCount() - 1; i >= 0; --i) {
    CQVXSymbol* s = Page().GetSymbol(i);
    if (s->GetType() != static_cast<std::uint8_t>(SymbolType::StavesLayer)) s->DeleteFromOwner();
  }
}

CPoint PageViewFixture::At(const CQVXSymbol* s) const { return view->PageToDevice(s->GetNormalizedRect()).CenterPoint(); }

void DrawOnce(CView* v) {
  CDC dc;
  v->OnPrepareDC(&dc, nullptr);
  v->OnDraw(&dc);
}

void PageViewFixture::DrawView() { DrawOnce(view.get()); }

void PageViewFixture::Click(CPoint p, UINT flags) {
  // Drawing before the click gives the selected symbols current trackers to be hit; drawing
  // afterwards does the same for the new selection.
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

CQVXSymbol* AddPageSymbols(CQVX20Doc& doc) {
  doc.EnsureLayout();
  // Staves as tall as the tracks, as a song has them after its tracks change.
  doc.SetStaveHeights(doc.GetTotalTrackHeight());
  doc.LayoutStavesAndPages(1, 1);
  CQVXPage* page = doc.GetPage(0);
  // Page y grows upwards, so the rectangles run from a higher top to a lower bottom and give
  // negative heights: -9600 to -10400 is -800.
  auto add = [&](std::unique_ptr<CQVXSymbol> s, CRect r) {
    s->SetDocument(&doc);
    s->SetPosition(r.left, r.top, FALSE);
    s->SetSize(CSize(r.Width(), r.Height()));
    return page->AddSymbol(std::move(s));
  };
  auto box = std::make_unique<CQVXRectangle>();
  box->SetPenColor(RGB(0, 0, 160));
  box->SetPenWidth(20);
  add(std::move(box), {-120, -9600, 6400, -10400});
  auto text = std::make_unique<CQVXText>();
  text->SetFont("Times New Roman", 280, TRUE, TRUE, 0);
  text->SetText("Practice notes: let the open strings ring through each bar.");
  CQVXSymbol* t = add(std::move(text), {0, -9700, 6200, -10200});
  auto ring = std::make_unique<CQVXEllipse>();
  ring->SetPenColor(RGB(190, 0, 0));
  ring->SetPenWidth(20);
  add(std::move(ring), {7000, -9500, 9900, -10500});
  auto line = std::make_unique<CQVXLine>();
  line->SetPenWidth(15);
  add(std::move(line), {0, -10700, 9900, -10700});
  auto chord = std::make_unique<CQVXChord>();
  // String 0 is the highest: the notes fall from 67 to 43, and strings 0, 4 and 5 are fingered 3,
  // 1 and 2.
  const std::uint8_t g[6] = {67, 59, 55, 50, 47, 43};
  for (int i = 0; i < 6; ++i) chord->SetString(i, ChordString{g[i], static_cast<char>('0' + (i == 0 ? 3 : i == 4 ? 1 : i == 5 ? 2 : 0))});
  chord->SetName("G");
  add(std::move(chord), {0, -11200, 1080, -12280});
  auto diagram = std::make_unique<CQVXFbdSymbol>();
  auto* d = static_cast<CQVXFbdSymbol*>(add(std::move(diagram), {2000, -11300, 2000 + 4320, -11300 - 1620}));
  const int frets[6][2] = {{3, 5}, {3, 5}, {2, 4}, {2, 5}, {2, 5}, {3, 5}};  // G major pentatonic
  for (int s = 0; s < 6; ++s)
    for (int f : frets[s]) {
      // A dot holds the sounding note and its string, so the fret is added to the open string's
      // note.
      FbdDot dot(static_cast<std::uint8_t>(d->GetTuning().GetStringNote(s) + f), static_cast<std::uint8_t>(s));
      dot.SetFillColor(f == 3 && (s == 0 || s == 5) ? RGB(200, 0, 0) : RGB(0, 0, 0));
      d->AddDot(dot);
    }
  auto caption = std::make_unique<CQVXText>();
  caption->SetFont("Arial", 220, FALSE, FALSE, 0);
  caption->SetText("G major pentatonic: the red dots are the roots.");
  add(std::move(caption), {6700, -11600, 9900, -12400});
  auto fine = std::make_unique<CQVXText>();
  fine->SetFont("Times New Roman", 360, TRUE, FALSE, 2);
  fine->SetText("Fine");
  add(std::move(fine), {7000, -9750, 9900, -10300});
  return t;
}
