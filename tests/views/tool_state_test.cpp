/*
 * Checks how CToolState turns toolbar commands and keys into a tool kind, a note length and a
 * prototype symbol to clone. Most tests drive a state of their own through its buttons and
 * selections and read it back through its getters. NoteLength, CloneClassFor and TranslateMarkKey
 * are static and are checked without a state. Tables hold the expected values, and many checks
 * print the failing command or key.
 */
#include <gtest/gtest.h>

#include "res/command_ids.h"
#include "views/tool_state.h"

// The shortest length shows both the truncation and the order. Dotted, 15 gives 45 / 2 = 22. With
// both flags it gives 30 / 3 = 10, then 30 / 2 = 15; dotting first would give 22, then 44 / 3 =
// 14.
TEST(ToolState, NoteLengthTable) {
  // Triplet first (x2/3), then dotted (x3/2), each an integer division truncating.
  const struct {
    int duration;
    bool triplet, dotted;
    int ticks;
  } cases[] = {
      {480, false, false, 480}, {240, false, false, 240}, {120, false, false, 120}, {60, false, false, 60},
      {30, false, false, 30},   {15, false, false, 15},   {480, true, false, 320},  {240, true, false, 160},
      {120, true, false, 80},   {60, true, false, 40},    {30, true, false, 20},    {15, true, false, 10},
      {480, false, true, 720},  {240, false, true, 360},  {120, false, true, 180},  {60, false, true, 90},
      {30, false, true, 45},    {15, false, true, 22},    {480, true, true, 480},   {120, true, true, 120},
      {60, true, true, 60},     {15, true, true, 15},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CToolState::NoteLength(c.duration, c.triplet, c.dotted), c.ticks)
        << c.duration << (c.triplet ? " T" : "") << (c.dotted ? " D" : "");
}

TEST(ToolState, DurationButtonsAndModifierRules) {
  CToolState t;
  int caretShown = 0;
  // Counts only the calls that show the caret; calls that hide it add nothing.
  t.m_showCaret = [&](bool show) { caretShown += show ? 1 : 0; };
  EXPECT_EQ(t.GetNoteDuration(), 120);
  EXPECT_EQ(t.GetDurationCommand(), cmd::QuarterNote);

  // The buttons: triplet only at 120/60/30, dotted only at 240/120/60/30; each clears the other.
  const struct {
    UINT duration;
    bool tripletToggles, dottedToggles;
  } rules[] = {{cmd::WholeNote, false, false}, {cmd::HalfNote, false, true},  {cmd::QuarterNote, true, true},
               {cmd::EighthNote, true, true},  {cmd::SixteenthNote, true, true}, {cmd::ThirtySecondNote, false, false}};
  for (const auto& r : rules) {
    t.SelectDuration(r.duration);
    // The buttons are pressed in turn without a reset between them. At a quarter the triplet goes
    // on, then the dot goes on and clears it; at a half the triplet is refused and the dot is
    // taken.
    t.OnTripletButton();
    EXPECT_EQ(t.IsTriplet(), r.tripletToggles) << r.duration;
    t.OnDottedButton();
    EXPECT_EQ(t.IsDotted(), r.dottedToggles) << r.duration;
    if (r.dottedToggles) {
      EXPECT_FALSE(t.IsTriplet()) << r.duration;
    }
    // A duration clears both.
    t.SelectDuration(r.duration);
    EXPECT_FALSE(t.IsTriplet());
    EXPECT_FALSE(t.IsDotted());
    EXPECT_EQ(t.GetToolKind(), ToolKind::NoteEntry);
  }
  // Six lengths selected twice each make 12, so the triplet and dotted presses add no call of
  // their own.
  EXPECT_EQ(caretShown, 12);

  // The keys toggle without condition and keep the other flag.
  t.SelectDuration(cmd::ThirtySecondNote);
  // At this length both buttons were refused above, yet the commands work: 15 becomes 10 as a
  // triplet, 15 with the dot added, and 22 once the triplet is taken off again.
  t.SelectDuration(cmd::Triplet);
  EXPECT_EQ(t.GetNoteDuration(), 10);
  t.SelectDuration(cmd::Dotted);
  EXPECT_TRUE(t.IsTriplet());
  EXPECT_EQ(t.GetNoteDuration(), 15);
  t.SelectDuration(cmd::Triplet);
  EXPECT_EQ(t.GetNoteDuration(), 22);
}

TEST(ToolState, EveryToolButtonSetsKindCommandAndPrototype) {
  const struct {
    // Both ends of the range belong to the tool; a single command has first equal to last.
    UINT first, last;
    ToolKind kind;
    const char* prototype;  // null: none made
  } tools[] = {
      {32812, 32819, ToolKind::BarSymbol, "CQVXMusicSymbol"}, {32853, 32854, ToolKind::BarSymbol, "CQVXCrescendo"},
      {32855, 32856, ToolKind::BarSymbol, "CQVXSlur"},        {33042, 33043, ToolKind::BarSymbol, "CBracketGraphic"},
      {32837, 32838, ToolKind::EventSymbol, "CQVXSymbol"},    {32840, 32847, ToolKind::EventSymbol, "CQVXMusicSymbol"},
      {33041, 33041, ToolKind::EventSymbol, "CQVXChordText"}, {32829, 32832, ToolKind::NoteEffect, "CQVXBendSymbol"},
      {32862, 32863, ToolKind::NoteEffect, "CQVXSlideSymbol"}, {32864, 32865, ToolKind::NoteEffect, "CQVXSlur"},
      {32927, 32927, ToolKind::NoteEffect, "CQVXGrace"},      {32913, 32913, ToolKind::Graphic, "CQVXText"},
      {32974, 32974, ToolKind::Graphic, "CQVXLine"},          {32975, 32975, ToolKind::Graphic, "CQVXRectangle"},
      {32976, 32976, ToolKind::Graphic, "CQVXEllipse"},       {33004, 33004, ToolKind::Graphic, "CQVXChord"},
      {33005, 33005, ToolKind::Graphic, "CQVXFbdSymbol"},     {32868, 32885, ToolKind::Mark, nullptr},
  };
  for (const auto& row : tools) {
    for (UINT id = row.first; id <= row.last; ++id) {
      // Each command needs a new state. A mark tool leaves an earlier prototype in place, so the
      // null check for marks holds only where no other tool was selected before.
      CToolState t;
      ASSERT_TRUE(t.SelectTool(id)) << id;
      EXPECT_EQ(t.GetToolKind(), row.kind) << id;
      EXPECT_EQ(t.GetToolCommand(), id);
      EXPECT_TRUE(t.IsButtonChecked(id)) << id;  // the Grace Note button too
      // The quarter is still the chosen length of a new state, but its button does not show as
      // checked while another tool is active.
      EXPECT_FALSE(t.IsButtonChecked(cmd::QuarterNote));
      if (row.prototype) {
        ASSERT_NE(t.GetPrototype(), nullptr) << id;
        EXPECT_EQ(t.GetPrototype()->className, row.prototype) << id;
      } else {
        EXPECT_EQ(t.GetPrototype(), nullptr) << id;
      }
    }
  }
  CToolState t;
  EXPECT_TRUE(t.SelectTool(cmd::Select));
  EXPECT_EQ(t.GetToolKind(), ToolKind::Select);
  EXPECT_EQ(t.GetToolCommand(), 1u);
  EXPECT_TRUE(t.IsButtonChecked(cmd::Select));
  // A command that is not a tool is refused with false.
  EXPECT_FALSE(t.SelectTool(cmd::FileNew));
}

// One state goes through all the selections, so each check also shows that the new tool's settings
// replaced the previous ones.
TEST(ToolState, PrototypeSettings) {
  CToolState t;
  t.SelectTool(32812);
  EXPECT_EQ(t.GetPrototype()->charCode, 190);
  EXPECT_EQ(t.GetPrototype()->size, CSize(90, 20));
  t.SelectTool(32817);
  EXPECT_EQ(t.GetPrototype()->charCode, 196);
  EXPECT_EQ(t.GetPrototype()->size, CSize(40, 20));
  t.SelectTool(32847);
  EXPECT_EQ(t.GetPrototype()->charCode, 153);
  t.SelectTool(32831);
  EXPECT_EQ(t.GetPrototype()->bendKind, 2);
  t.SelectTool(32853);
  EXPECT_EQ(t.GetPrototype()->direction, "left");
  t.SelectTool(32865);
  EXPECT_EQ(t.GetPrototype()->direction, "down");
  t.SelectTool(33043);
  EXPECT_EQ(t.GetPrototype()->charCode, 3);
  // A mark tool keeps the previous prototype.
  t.SelectTool(32870);
  // Stops the test before the next line reads through a null pointer.
  ASSERT_NE(t.GetPrototype(), nullptr);
  EXPECT_EQ(t.GetPrototype()->className, "CBracketGraphic");
}

TEST(ToolState, CloningAutoReturnAndOnePrototype) {
  // The count covers all prototypes in the program, so the test compares with the value at its
  // start and not with zero.
  int before = CToolPrototype::LiveCount();
  {
    CToolState t;
    EXPECT_EQ(t.ClonePrototypeSymbol(), nullptr);
    t.SelectTool(32862);
    t.SelectTool(32913);
    // Two tools were selected but one prototype is alive: the second selection released the first
    // one's.
    EXPECT_EQ(CToolPrototype::LiveCount(), before + 1);

    // Off: the same symbol again and again.
    t.SelectDuration(cmd::EighthNote);
    t.SelectTool(32864);
    for (int i = 0; i < 3; ++i) {
      auto clone = t.ClonePrototypeSymbol();
      ASSERT_NE(clone, nullptr);
      EXPECT_EQ(clone->className, "CQVXSlur");
      EXPECT_EQ(clone->direction, "up");
      EXPECT_EQ(t.GetToolCommand(), 32864u);
    }
    // On: back to note entry with the chosen length's button, the prototype kept.
    t.SetAutoReturn(true);
    // Auto-return acts during the clone call: the caller still gets its symbol, while the state
    // has already left the tool. The eighth chosen before the slur tool is the length that comes
    // back.
    auto clone = t.ClonePrototypeSymbol();
    EXPECT_EQ(t.GetToolKind(), ToolKind::NoteEntry);
    EXPECT_EQ(t.GetToolCommand(), 0u);
    EXPECT_EQ(t.GetDurationCommand(), cmd::EighthNote);
    EXPECT_TRUE(t.IsButtonChecked(cmd::EighthNote));
    EXPECT_NE(t.GetPrototype(), nullptr);
  }
  // The state and the last clone ended with the block above, so nothing made in it may still be
  // counted.
  EXPECT_EQ(CToolPrototype::LiveCount(), before);
}

TEST(ToolState, CloneClassesInTheProgramsOrder) {
  // CloneClassFor asks a predicate whether the prototype is of a given class. This one says yes to
  // a single name, like a class with no listed base; chordText below says yes to two, like a
  // derived class.
  auto exact = [](const char* name) { return [name](std::string_view n) { return n == name; }; };
  EXPECT_STREQ(CToolState::CloneClassFor(exact("CQVXSlur")), "CQVXSlur");
  EXPECT_STREQ(CToolState::CloneClassFor(exact("CQVXFbdSymbol")), "CQVXFbdSymbol");
  // Brackets make brackets.
  EXPECT_STREQ(CToolState::CloneClassFor(exact("CBracketGraphic")), "CBracketGraphic");
  EXPECT_STREQ(CToolState::CloneClassFor(exact("CQVXSymbol")), "CQVXMusicSymbol");
  // A class that is a kind of an earlier one takes the earlier class.
  auto chordText = [](std::string_view n) { return n == "CQVXChordText" || n == "CQVXText"; };
  EXPECT_STREQ(CToolState::CloneClassFor(chordText), "CQVXText");
}

TEST(ToolState, RestUsesTheRestsLengthAndKeepsTheDuration) {
  CToolState t;
  t.OnDottedButton();  // dotted quarter chosen
  int inserted = 0;
  t.InsertRest(32920, [&](int length) { inserted = length; });
  // The dot applies to the rest's own length: 120 x 3 / 2 = 180 here, and 60 x 3 / 2 = 90 for the
  // next command.
  EXPECT_EQ(inserted, 180);
  t.InsertRest(32921, [&](int length) { inserted = length; });
  EXPECT_EQ(inserted, 90);
  // GetDuration leaves the dot out, so it stays 120 although the note length is 180.
  EXPECT_EQ(t.GetDuration(), 120);
  EXPECT_TRUE(t.IsButtonChecked(cmd::QuarterNote));
  EXPECT_TRUE(t.IsDotted());
}

TEST(ToolState, MarkKeys) {
  const struct {
    int key;
    // Zero means the key has no mark. Ctrl moves the digits 1 to 4 and T up by five, as from 32876
    // to 32881; the other keys give the same mark with or without it.
    UINT plain, ctrl;
  } keys[] = {
      {vk::Up, 32869, 32869}, {vk::Down, 32868, 32868}, {'1', 32876, 32881}, {'2', 32877, 32882},
      {'3', 32878, 32883},    {'4', 32879, 32884},      {vk::Numpad0 + 1, 32876, 32881}, {vk::Numpad0 + 4, 32879, 32884},
      {'T', 32880, 32885},    {'P', 32870, 32870},      {'I', 32872, 32872}, {'M', 32871, 32871},
      {'A', 32873, 32873},    {'Z', 32874, 32874},      {'R', 32875, 32875}, {'5', 0, 0},
      {'0', 0, 0},            {'X', 0, 0},              {vk::Numpad0, 0, 0},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(CToolState::TranslateMarkKey(k.key, false), k.plain) << k.key;
    EXPECT_EQ(CToolState::TranslateMarkKey(k.key, true), k.ctrl) << k.key;
  }
}
