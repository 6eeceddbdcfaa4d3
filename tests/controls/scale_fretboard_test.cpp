/*
 * Tests the scale fretboard control from both sides: calls made by name or dispatch ID, as a
 * container makes them, and mouse events sent to its board. Results are read from the board's
 * markers, the logged events and the MIDI messages that reach the stamping driver. The fixture
 * makes the control without a window, and a test calls Create when it needs one, because the
 * control must also accept calls before its window exists.
 */
#include "controls/scale_fretboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "controls/tools_module.h"
#include "controls_support.h"

using namespace qvxtools;
using qvxtest::FakeClock;
using qvxtest::StampingDriver;

namespace {

// Turns each event into one line of text with the type and value of every argument, such as
// "NoteClick(I2:66,BStr:F+)". One comparison then covers the order, names, types and values of the
// events.
struct EventLog : IEventSink {
  void OnEvent(DISPID, const std::string& name, const std::vector<CVariant>& args) override {
    std::string s = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i].Describe();
    events.push_back(s + ")");
  }
  std::vector<std::string> events;
};

// The control is given a plain pointer to the log, so TearDown releases it while the log still
// exists. The output is closed before that.
struct ScaleBoardFixture : ::testing::Test {
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    ModuleOutput().SetClock(clock);
    ModuleOutput().SetDevice(-1);
    ctl = new CQVXTool2Ctrl();
    ctl->SetEventSink(&log);
  }
  void TearDown() override {
    ModuleOutput().Close();
    ctl->Release();
  }
  // A failed ASSERT returns only from this helper, so the test body would still go on.
  void Create() { ASSERT_TRUE(ctl->CreateControlWindow(nullptr, CRect(0, 0, 300, 150))); }
  // Returns frets in the order the board stores its markers, without sorting, so the tests that
  // compare lists also fix that order. With tonicOnly, a tonic is recognised only by its
  // background colour.
  std::vector<int> FretsOn(int string, bool tonicOnly = false) const {
    std::vector<int> frets;
    for (const CScaleNote& n : ctl->GetBoard()->Notes())
      if (n.m_string == string && (!tonicOnly || n.m_backColor == CQVXTool2Ctrl::kTonicBack)) frets.push_back(n.m_fret);
    return frets;
  }
  // A press of the board's cell with the left button, as the mouse gives it.
  void Mouse(QEvent::Type type, int string, int fret, Qt::KeyboardModifiers mods = {}) {
    CScaleFretWnd* board = ctl->GetBoard();
    // The open string starts at 0, and any other fret starts where the one before it ends: fret 2
    // starts at kFretX[1]. The small offsets put the point inside the cell, and taking off the
    // board's base turns it into widget coordinates.
    int left = fret == 0 ? 0 : CFretboardWnd::kFretX[fret - 1];
    QPointF at(left + 5 - board->GetBaseX(), string * CFretboardWnd::kStringSpacing + 8);
    // Follows Qt's rules: a release no longer lists its button as held, and a move names no button
    // of its own but still lists the left one as held.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, board->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, mods);
    QApplication::sendEvent(board, &e);
  }
  // Returns the call's result and keeps its HRESULT in last, so a test can check either. The next
  // call overwrites last.
  CVariant Call(const char* name, std::vector<CVariant> args) {
    CVariant r;
    last = ctl->CallMethod(name, args, &r);
    return r;
  }

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  CQVXTool2Ctrl* ctl = nullptr;
  EventLog log;
  HRESULT last = S_OK;
};

// Builds DrawScale's arguments in the order it expects. Here key is an index into the control's
// scale list, not a musical key: 0 picks "Major".
std::vector<CVariant> Scale(const char* tonic, int key, int low, int high, const char* strings = "") {
  return {CVariant::Str(tonic), CVariant::I2(static_cast<short>(key)), CVariant::I2(static_cast<short>(low)),
          CVariant::I2(static_cast<short>(high)), CVariant::Str(strings)};
}
}  // namespace

TEST_F(ScaleBoardFixture, TableListsAndDefaults) {
  EXPECT_EQ(ctl->ScaleCount(), 31);
  EXPECT_EQ(ctl->GetScales()[0].GetName(), "Major");
  // Index 30 is the last entry, which makes 31 the first index that DrawScale must refuse.
  EXPECT_EQ(ctl->GetScales()[30].GetName(), "Major 7#5");
  EXPECT_EQ(Call("ScaleCount", {}), CVariant::I2(31));
  EXPECT_EQ(Call("CurrentScale", {}), CVariant::Str(""));
  CVariant v;
  ctl->GetProperty("AutoPlay", v);
  EXPECT_EQ(v, CVariant::Bool(true));
  Create();
  EXPECT_EQ(ctl->GetScaleList()->count(), 31);
  EXPECT_EQ(ctl->GetTonicList()->count(), 9);
  EXPECT_EQ(ctl->GetTonicList()->itemText(8), "A+");
  EXPECT_EQ(ctl->GetBoard()->geometry(), QRect(1, 3, 300, 110));
  EXPECT_TRUE(ctl->GetBoard()->Notes().empty());  // nothing is drawn until asked
}

TEST_F(ScaleBoardFixture, DrawScaleMarksEveryPositionOfTheScale) {
  Create();
  Call("DrawScale", Scale("C", 0, 0, 24));
  // The open string 0 is E, MIDI note 64, so the C at 72 lies on fret 8 and the next one on fret
  // 20. Those two are the tonic frets checked below.
  EXPECT_EQ(FretsOn(0), (std::vector<int>{0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 17, 19, 20, 22, 24}));
  EXPECT_EQ(FretsOn(0, true), (std::vector<int>{8, 20}));
  EXPECT_EQ(ctl->GetCurrentScale().GetName(), "Major");
  for (const CScaleNote& n : ctl->GetBoard()->Notes()) EXPECT_FALSE(n.m_selected);
  // The strings argument marks every string all the same.
  std::size_t all = ctl->GetBoard()->Notes().size();
  Call("DrawScale", Scale("C", 0, 0, 24, "1"));
  EXPECT_EQ(ctl->GetBoard()->Notes().size(), all);
  EXPECT_EQ(FretsOn(5).size(), FretsOn(0).size());
  // LowFret above HighFret: none.
  Call("DrawScale", Scale("C", 0, 5, 4));
  EXPECT_TRUE(ctl->GetBoard()->Notes().empty());
  // "H" is no note name: the scale over C.
  Call("DrawScale", Scale("H", 0, 0, 24));
  EXPECT_EQ(FretsOn(0), (std::vector<int>{0, 1, 3, 5, 7, 8, 10, 12, 13, 15, 17, 19, 20, 22, 24}));
}

TEST_F(ScaleBoardFixture, PageValuesOutOfRangeNeverReachOutsideTheTables) {
  // Before the window exists nothing is drawn and nothing fails.
  EXPECT_EQ(Call("DrawScale", Scale("C", 0, 0, 24)), CVariant());
  EXPECT_EQ(last, S_OK);
  Call("DrawNote", {CVariant::I2(0), CVariant::I2(2), CVariant::Str("X"), CVariant::Color(0), CVariant::Color(0)});
  Call("Clear", {});
  Create();
  // A scale index just outside either end of the list is refused with E_INVALIDARG, unlike the
  // fret limits further down, which are clamped.
  Call("DrawScale", Scale("C", 31, 0, 24));
  EXPECT_EQ(last, E_INVALIDARG);
  Call("DrawScale", Scale("C", -1, 0, 24));
  EXPECT_EQ(last, E_INVALIDARG);
  // Frets beyond the board are taken at its ends.
  Call("DrawScale", Scale("C", 0, -10, 30));
  EXPECT_EQ(last, S_OK);
  EXPECT_EQ(FretsOn(0).back(), 24);
  EXPECT_EQ(FretsOn(0).front(), 0);
  for (const CScaleNote& n : ctl->GetBoard()->Notes()) EXPECT_TRUE(CFretboardWnd::IsCell(n.m_string, n.m_fret));
  // String 9, fret 40 and string -1 name no cell, yet the call still reports success. Render comes
  // afterwards so that painting is tried after these calls too.
  Call("DrawNote", {CVariant::I2(9), CVariant::I2(40), CVariant::Str("X"), CVariant::Color(0), CVariant::Color(0)});
  Call("DrawNote", {CVariant::I2(-1), CVariant::I2(3), CVariant::Str("X"), CVariant::Color(0), CVariant::Color(0)});
  EXPECT_EQ(last, S_OK);
  ctl->GetBoard()->Render();  // paints every marker inside the board
}

TEST_F(ScaleBoardFixture, SelectionByIndexAllAndRubberBand) {
  Create();
  Call("DrawScale", Scale("C", 0, 0, 24));
  CVariant v;
  // Reads the selection through the indexed property, string first and then fret, as a container
  // would.
  auto selected = [&](int s, int f) {
    ctl->Invoke(CQVXTool2Ctrl::kNoteSelected, DISPATCH_PROPERTYGET, {CVariant::I2(s), CVariant::I2(f)}, &v);
    return v.AsBool();
  };
  EXPECT_FALSE(selected(0, 1));
  EXPECT_EQ(ctl->Invoke(CQVXTool2Ctrl::kNoteSelected, DISPATCH_PROPERTYPUT,
                        {CVariant::I2(0), CVariant::I2(1), CVariant::Bool(true)}),
            S_OK);
  EXPECT_TRUE(selected(0, 1));
  // No marker at (0, 2): the put changes nothing.
  ctl->Invoke(CQVXTool2Ctrl::kNoteSelected, DISPATCH_PROPERTYPUT, {CVariant::I2(0), CVariant::I2(2), CVariant::Bool(true)});
  EXPECT_FALSE(selected(0, 2));
  Call("SelectAll", {CVariant::Bool(true)});
  EXPECT_TRUE(selected(5, 8));
  // A Ctrl drag from (1, 5) to (2, 3) selects exactly the markers inside.
  Mouse(QEvent::MouseButtonPress, 1, 5, Qt::ControlModifier);
  EXPECT_TRUE(ctl->GetBoard()->IsBanding());
  Mouse(QEvent::MouseMove, 2, 3, Qt::ControlModifier);
  Mouse(QEvent::MouseButtonRelease, 2, 3, Qt::ControlModifier);
  EXPECT_FALSE(ctl->GetBoard()->IsBanding());
  for (const CScaleNote& n : ctl->GetBoard()->Notes()) {
    bool inside = n.m_string >= 1 && n.m_string <= 2 && n.m_fret >= 3 && n.m_fret <= 5;
    EXPECT_EQ(n.m_selected != 0, inside) << n.m_string << "," << n.m_fret;
  }
  EXPECT_TRUE(log.events.empty());  // the band is no press
}

TEST_F(ScaleBoardFixture, PressesFireEventsAndSoundWithAutoPlay) {
  Create();
  // Fret 2 on string 0 is 64 + 2 = 66, or 0x42, named F+. The press sends 0x644290 with velocity
  // 100, and the release sends the same note with velocity 0.
  Mouse(QEvent::MouseButtonPress, 0, 2);
  Mouse(QEvent::MouseButtonRelease, 0, 2);
  EXPECT_EQ(log.events, (std::vector<std::string>{"FretDown(I2:0,I2:2,I2:66)", "NoteClick(I2:66,BStr:F+)",
                                                  "FretUp(I2:0,I2:2,I2:66)"}));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x644290, 0x004290}));
  log.events.clear();
  driver->Clear();
  // AutoPlay governs only the sound: the same events fire, but no MIDI message is sent.
  ctl->PutProperty("AutoPlay", CVariant::Bool(false));
  Mouse(QEvent::MouseButtonPress, 0, 2);
  // Checked before the release, which shows that NoteClick belongs to the press and does not wait
  // for the button to come up.
  EXPECT_EQ(log.events, (std::vector<std::string>{"FretDown(I2:0,I2:2,I2:66)", "NoteClick(I2:66,BStr:F+)"}));
  Mouse(QEvent::MouseButtonRelease, 0, 2);
  EXPECT_TRUE(driver->Messages().empty());
}

TEST(OleColor, SystemColoursAreTranslated) {
  // A plain colour keeps red in its lowest byte, so 0x0000FF is red. With the top bit set, the low
  // byte is a system colour index instead: 0x80000005 is index 5.
  EXPECT_EQ(TranslateOleColor(0x0000FF), RGB(255, 0, 0));
  EXPECT_EQ(TranslateOleColor(0x80000005), RGB(255, 255, 255));  // the window colour
  EXPECT_EQ(TranslateOleColor(0x80000012), RGB(0, 0, 0));        // button text
  EXPECT_EQ(TranslateOleColor(0x800000FF), RGB(0, 0, 0));        // no such index
}
