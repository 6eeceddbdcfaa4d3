/*
 * Checks what the tools module offers to its host: settings read from the profile, the table of
 * its classes, its string table, and registration and removal in a class store. The table is the
 * common source: one test compares its entries with expected names and numbers, and the
 * registration tests write those same entries to a store and read them back. Tests on StoreFixture
 * work on a store at the fixture's path and finish with it empty.
 */
#include "controls/tools_module.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "controls/class_ids.h"
#include "controls_support.h"
#include "platform/com/registration_store.h"
#include "platform/core/profile.h"

using namespace qvxtools;

namespace {

// The default must come back for anything that is not a whole number from 0 to 127, the range of a
// MIDI data byte. Surrounding blanks are allowed, trailing letters are not.
TEST(ModuleSettings, ReadSettingsDwordTakesOnlyDataBytes) {
  qvxtest::TempProfile profile;
  struct Case {
    const char* stored;  // null: missing
    DWORD result;
  };
  // 4294967336 is 2^32 + 40. Parsed into 32 bits without an overflow check it would wrap to 40 and
  // look like a valid setting, so 27 is expected.
  const Case cases[] = {{nullptr, 27}, {"40", 40}, {"0", 0}, {" 127 ", 127}, {"128", 27},
                        {"-1", 27},    {"abc", 27}, {"12x", 27}, {"", 27}, {"4294967336", 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    // The key left by the row before is overwritten or deleted, so the rows do not influence each
    // other.
    if (c.stored) WriteProfileString("Settings", "DefaultInstrument", c.stored);
    else DeleteProfileKey("Settings", "DefaultInstrument");
    EXPECT_EQ(ReadSettingsDword("Settings", "DefaultInstrument", 27), c.result);
  }
  EXPECT_EQ(ReadSettingsDword("NoSuchSection", "MetronomeNote", 37), 37u);
}

TEST(ModuleClassTable, ControlsPagesAndAutomationObjects) {
  const CComClassTable& t = ClassTable();
  EXPECT_STREQ(t.typeLibName, "QVXTOOLS1Lib");
  struct Control {
    const char* progId;
    const char* typeName;
    const char* pageName;
    bool safe;
  };
  const Control controls[10] = {
      {"QVXTOOLS1.QVXTool1Ctrl.1", "QVXTools.Fretboard Module", "QVXTools.Fretboard Module Property Page", true},
      {"QVXTOOLS1.QVXTool2Ctrl.1", "QVXTools.Fretboard", "QVXTools.Fretboard Property Page", true},
      {"QVXTOOLS1.QVXTool3Ctrl.1", "QVXTools.3 Control", "QVXTools.3 Property Page", false},
      {"QVXTOOLS1.QVXTool4Ctrl.1", "QVXTools.4 Control", "QVXTools.4 Property Page", true},
      {"QVXTOOLS1.QVXTool5Ctrl.1", "QVXTools.5 Control", "QVXTools.5 Property Page", false},
      {"QVXTOOLS1.QVXTool6Ctrl.1", "QVXTools.6 Control", "QVXTools.6 Property Page", false},
      {"QVXTOOLS1.QVXTool7Ctrl.1", "QVXTools.7 Control", "QVXTools.7 Property Page", false},
      {"QVXTOOLS1.QVXTool8Ctrl.1", "QVXTools.Fretboard2 Control", "QVXTools.Fretboard2 Property Page", true},
      {"QVXTOOLS1.QVXTool9Ctrl.1", "QVXTools.Scale Name", "QVXTools.Scale Name Property Page", true},
      {"QVXTOOLS1.QVXTools10Ctrl.1", "QVXTools.10 Control", "QVXTools.10 Property Page", false},
  };
  // Controls are numbered from 1, the arrays from 0, hence n - 1 below.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const CComClassEntry* c = FindClassEntry(t, ids::kControls[n - 1].control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, ClassKind::Control);
    EXPECT_STREQ(c->progId, controls[n - 1].progId);
    EXPECT_STREQ(c->typeName, controls[n - 1].typeName);
    // Control and page names alternate in the string table: control n has string 2n - 1 and its
    // page 2n. For n = 10 that is 19 and 20, and string 20 is read back below as the page name.
    EXPECT_EQ(c->typeNameString, 2 * n - 1);
    EXPECT_EQ(c->toolboxBitmap, n);
    EXPECT_EQ(c->miscStatus, 0x20191u);
    EXPECT_EQ(c->safeForScripting, controls[n - 1].safe);
    EXPECT_EQ(c->safeForInitializing, controls[n - 1].safe);
    // The page is looked up by the class id stored in the control's entry, which proves that the
    // link leads to an entry of the same table.
    const CComClassEntry* page = FindClassEntry(t, c->propertyPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind, ClassKind::PropertyPage);
    EXPECT_EQ(page->typeNameString, 2 * n);
    EXPECT_STREQ(page->typeName, controls[n - 1].pageName);
  }
  for (const char* progId : {"QVXTools1.ScaleNote", "qvxtools1.qvxscale"}) {
    const CComClassEntry* e = FindClassEntryByProgId(t, progId);
    ASSERT_NE(e, nullptr) << progId;
    EXPECT_EQ(e->kind, ClassKind::Automation);
    // An automation class is created from its entry and describes its own interface, so both
    // pointers have to be filled.
    ASSERT_NE(e->create, nullptr);
    ASSERT_NE(e->interfaceInfo, nullptr);
  }
  // Ten controls, ten property pages and two automation objects. A new class changes this number.
  EXPECT_EQ(t.count, 22u);
  EXPECT_EQ(LoadModuleString(1), "QVXTools.Fretboard Module");
  EXPECT_EQ(LoadModuleString(20), "QVXTools.10 Property Page");
  EXPECT_EQ(LoadModuleString(200), "General");
  EXPECT_EQ(LoadModuleString(209), "General");
  // An id that has no string gives an empty one, as 210 and 0 do, and not an error.
  EXPECT_EQ(LoadModuleString(210), "");
  EXPECT_EQ(LoadModuleString(0), "");
}

using StoreFixture = qvxtest::TempStoreFixture;

TEST_F(StoreFixture, RegisterTwiceThenUnregisterLeavesNothing) {
  ASSERT_EQ(RegisterServer(), S_OK);
  // Registering again must succeed and must not pile up entries, since a single UnregisterServer
  // below has to leave the store empty.
  ASSERT_EQ(RegisterServer(), S_OK);
  CRegistrationStore store(path);
  auto lib = store.FindTypeLib(ids::kTypeLib, "1.0");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->name, "QVXTOOLS1Lib");
  auto clsid = store.ClsidFromProgId("QVXTools1.ScaleNote");
  ASSERT_TRUE(clsid);
  // Class ids are compared without regard to case, because the text in the store may be written
  // differently from the constant.
  EXPECT_TRUE(SameNameNoCase(*clsid, ids::kScaleNote));
  EXPECT_EQ(store.FindClass(*clsid)->modulePath, ModulePath());
  ASSERT_EQ(UnregisterServer(), S_OK);
  EXPECT_TRUE(store.IsEmpty());
  // Unregistering when nothing is registered counts as success.
  EXPECT_EQ(UnregisterServer(), S_OK);
}

// The safe controls join both categories; the others none. The MIDI file player is among
// them, so that lesson pages can host it.
TEST_F(StoreFixture, CategoriesOfTheSafeControlsOnly) {
  CRegistrationStore store(path);
  const CComClassTable& t = ClassTable();
  for (int n = 1; n <= 10; ++n) {
    const CComClassEntry* c = FindClassEntry(t, ids::kControls[n - 1].control);
    // Classes are written one at a time, without RegisterServer, so the store holds class records
    // but no type library.
    ASSERT_TRUE(UpdateRegistry(store, *c, true));
    // The same five controls carry the safe flags in the class table test. Both lists have to
    // change together.
    bool safe = n == 1 || n == 2 || n == 4 || n == 8 || n == 9;
    EXPECT_EQ(store.ImplementsCategory(c->clsid, kCatidSafeForScripting), safe) << n;
    EXPECT_EQ(store.ImplementsCategory(c->clsid, kCatidSafeForInitializing), safe) << n;
    auto rec = store.FindClass(c->clsid);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->control);
    EXPECT_EQ(rec->miscStatus, 0x20191u);
    EXPECT_EQ(rec->toolboxBitmap, n);
  }
  EXPECT_EQ(store.CategoryDescription(kCatidSafeForScripting), "Controls safely scriptable!");
  EXPECT_EQ(store.CategoryDescription(kCatidSafeForInitializing),
            "Controls safely initializable from persistent data!");
  // A class whose category membership is gone is still unregistered.
  const CComClassEntry* tool1 = FindClassEntry(t, ids::kControls[0].control);
  // One of the two memberships is taken away by hand, so the removal that follows meets a category
  // it can no longer leave.
  store.RemoveClassFromCategory(tool1->clsid, kCatidSafeForScripting);
  ASSERT_TRUE(UpdateRegistry(store, *tool1, false));
  EXPECT_FALSE(store.FindClass(tool1->clsid));
  EXPECT_FALSE(store.ClsidFromProgId(tool1->progId));
  // Clears the other nine controls and copes with the first, which is already gone.
  ASSERT_EQ(UnregisterServer(), S_OK);
  EXPECT_TRUE(store.IsEmpty());
}

TEST(ModuleRegistration, AStoreThatCannotBeWrittenFailsWithTheTypeLibraryCode) {
  // No directory can be created under /proc, so writing fails for any user, root included. The
  // final 1 replaces a value that is already set.
  setenv("QVX20_CLASS_STORE", "/proc/no/such/dir/classes.ini", 1);
  EXPECT_EQ(RegisterServer(), SELFREG_E_TYPELIB);
  EXPECT_EQ(UnregisterServer(), S_OK);  // nothing there to remove
  // The variable belongs to the whole process and would send later tests to the unusable path.
  unsetenv("QVX20_CLASS_STORE");
}

TEST(ModuleLifetime, StartedWithItsOutput) {
  EXPECT_TRUE(CToolsModule::Instance().IsStarted());
  EXPECT_NE(gMidiOutput, nullptr);
  // The global pointer and the accessor have to name one object, so that code using either reaches
  // the same output.
  EXPECT_EQ(&ModuleOutput(), gMidiOutput);
}

}  // namespace
