/*
 * Drives the scale note object both ways a script can, by dispatch id through Invoke and by name
 * through PutProperty or CallMethod, and compares the outcome with its public fields. Get reads a
 * property back as a variant, so the expectations pin the returned type as well as the value.
 */
#include "controls/scale_note.h"

#include <gtest/gtest.h>

using qvxtools::CScaleNote;

namespace {

CVariant Get(CScaleNote& n, DISPID id) {
  CVariant v;
  EXPECT_EQ(n.Invoke(id, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  return v;
}

TEST(ModuleScaleNote, ColoursAreGreyUntilSelected) {
  CScaleNote n;
  // Both writes succeed on an unselected note and are kept, but reads report fixed greys until
  // Selected is set.
  ASSERT_EQ(n.PutProperty("forecolor", CVariant::Color(RGB(1, 2, 3))), S_OK);
  ASSERT_EQ(n.PutProperty("BackColor", CVariant::I4(RGB(4, 5, 6))), S_OK);
  EXPECT_EQ(Get(n, CScaleNote::kForeColor), CVariant::Color(RGB(112, 112, 112)));
  EXPECT_EQ(Get(n, CScaleNote::kBackColor), CVariant::Color(RGB(192, 192, 192)));
  ASSERT_EQ(n.PutProperty("Selected", CVariant::I4(1)), S_OK);  // script booleans come as numbers
  EXPECT_EQ(Get(n, CScaleNote::kForeColor), CVariant::Color(RGB(1, 2, 3)));
  EXPECT_EQ(Get(n, CScaleNote::kBackColor), CVariant::Color(RGB(4, 5, 6)));
  EXPECT_EQ(Get(n, CScaleNote::kSelected), CVariant::Bool(true));
}

TEST(ModuleScaleNote, SixteenBitPropertiesAndSetValues) {
  CScaleNote n;
  EXPECT_EQ(n.Invoke(CScaleNote::kString, DISPATCH_PROPERTYPUT, {CVariant::I4(-1)}), S_OK);
  EXPECT_EQ(n.m_string, -1);  // sign-extended
  EXPECT_EQ(Get(n, CScaleNote::kString), CVariant::I2(-1));
  n.m_fret = 0x12345;  // only the low 16 bits are given
  // The field was written directly, past the property's range check, so the read cuts it: 0x12345
  // & 0xFFFF is 0x2345.
  EXPECT_EQ(Get(n, CScaleNote::kFret), CVariant::I2(0x2345));
  // 40000 is above 32767, the largest signed 16-bit value, and is refused rather than wrapped to a
  // negative note.
  EXPECT_EQ(n.Invoke(CScaleNote::kMidi, DISPATCH_PROPERTYPUT, {CVariant::I4(40000)}), DISP_E_OVERFLOW);
  // A short, a string and a double are each converted to a number, and the method name matches in
  // any case.
  EXPECT_EQ(n.CallMethod("setvalues", {CVariant::I2(2), CVariant::Str("7"), CVariant::R8(62.0)}), S_OK);
  EXPECT_EQ((std::vector<int>{n.m_string, n.m_fret, n.m_midi}), (std::vector<int>{2, 7, 62}));
  EXPECT_EQ(n.CallMethod("SetValues", {CVariant::I2(2)}), DISP_E_BADPARAMCOUNT);
  ASSERT_EQ(n.PutProperty("Name", CVariant::Str("F+")), S_OK);
  EXPECT_EQ(Get(n, CScaleNote::kName), CVariant::Str("F+"));
}

TEST(ModuleScaleNote, StartsZeroAndCopiesAllButVisible) {
  CScaleNote fresh;
  EXPECT_EQ((std::vector<long>{fresh.m_fret, fresh.m_string, fresh.m_midi, static_cast<long>(fresh.m_backColor),
                               static_cast<long>(fresh.m_textColor), fresh.m_selected, fresh.m_visible}),
            (std::vector<long>(7, 0)));
  CScaleNote a(2, 5, 62, "D", RGB(1, 1, 1), RGB(2, 2, 2));
  a.m_selected = TRUE;
  a.m_visible = TRUE;
  CScaleNote b;
  b.CopyFrom(a);
  EXPECT_TRUE(b.IsSameNote(a));
  EXPECT_EQ(b.m_name, "D");
  EXPECT_EQ(b.m_selected, TRUE);
  EXPECT_EQ(b.m_visible, FALSE);
  b.m_midi = 63;
  EXPECT_FALSE(b.IsSameNote(a));
}

TEST(ModuleScaleNote, LiveNotesHoldTheModule) {
  // The count is taken as a baseline because other live objects may hold the module too. The
  // copied note must count as well, hence 2.
  int before = ModuleLockCount();
  {
    CScaleNote a;
    CScaleNote b(a);
    EXPECT_EQ(ModuleLockCount(), before + 2);
  }
  EXPECT_EQ(ModuleLockCount(), before);
}

}  // namespace
