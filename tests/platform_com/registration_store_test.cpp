/*
 * Checks the store that keeps classes, categories and type libraries in an ini file. Each fixture
 * test works on a file in its own temporary folder, registers entries, looks them up by id or name
 * in another letter case, and removes them until the store reports itself empty.
 */
#include "platform/com/registration_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct StoreTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Must stay declared before the store: members are built in order, and the store's path is taken
  // from this folder, which also outlives it on destruction.
  QTemporaryDir dir;
  CRegistrationStore store{dir.filePath("classes.ini").toStdString()};
  const CLSID id = "{12345678-1234-1234-1234-1234567890AB}";
};

TEST_F(StoreTest, ClassesByIdAndProgIdWithoutCase) {
  ClassRegistration reg;
  reg.clsid = id;
  reg.progId = "Lib.Thing.1";
  reg.typeName = "Thing";
  reg.modulePath = "/opt/lib/libThing.so";
  reg.control = true;
  reg.miscStatus = 0x20191;
  ASSERT_EQ(store.RegisterClass(reg), S_OK);
  // Repeating a registration succeeds and overwrites in place, so Classes() still counts one entry
  // below.
  ASSERT_EQ(store.RegisterClass(reg), S_OK);
  auto found = store.ClsidFromProgId("lib.thing.1");
  ASSERT_TRUE(found);
  auto rec = store.FindClass("{12345678-1234-1234-1234-1234567890ab}");
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->progId, "Lib.Thing.1");
  EXPECT_EQ(rec->modulePath, "/opt/lib/libThing.so");
  // The threading model was not set on reg, so this value is a default.
  EXPECT_EQ(rec->threadingModel, "Apartment");
  EXPECT_EQ(rec->miscStatus, 0x20191u);
  EXPECT_EQ(store.Classes().size(), 1u);
  // A class without a module path is refused.
  reg.modulePath.clear();
  EXPECT_EQ(store.RegisterClass(reg), E_INVALIDARG);
  ASSERT_EQ(store.UnregisterClass(id, "Lib.Thing.1"), S_OK);
  EXPECT_TRUE(store.IsEmpty());
  // Removing a class that is already gone counts as success, so unregistering can be repeated.
  EXPECT_EQ(store.UnregisterClass(id, "Lib.Thing.1"), S_OK);
}

TEST_F(StoreTest, CategoriesAndTheirDescriptions) {
  const std::string cat = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
  EXPECT_EQ(store.AddClassToCategory(id, cat), E_INVALIDARG);  // no such category yet
  // The description is 134 characters long and is kept only up to 127, so the tail and the last
  // three x's are lost.
  ASSERT_EQ(store.RegisterCategory(cat, std::string(130, 'x') + "tail"), S_OK);
  EXPECT_EQ(store.CategoryDescription(cat), std::string(127, 'x'));
  ASSERT_EQ(store.AddClassToCategory(id, cat), S_OK);
  EXPECT_TRUE(store.ImplementsCategory(id, cat));
  // Taking out the last class removes the category itself, which is why the store ends up empty
  // without a separate call.
  ASSERT_EQ(store.RemoveClassFromCategory(id, cat), S_OK);
  EXPECT_FALSE(store.ImplementsCategory(id, cat));
  EXPECT_FALSE(store.CategoryDescription(cat));  // no class left in it
  EXPECT_TRUE(store.IsEmpty());
}

TEST_F(StoreTest, TypeLibraries) {
  ASSERT_EQ(store.RegisterTypeLib({"{AAAA0000-0000-0000-0000-000000000001}", "1.0", "LIB", "help", "x.hlp", "/m.so"}),
            S_OK);
  auto lib = store.FindTypeLib("{aaaa0000-0000-0000-0000-000000000001}", "1.0");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->name, "LIB");
  // The version is part of the key: the same id under "2.0" is a different library.
  EXPECT_FALSE(store.FindTypeLib("{AAAA0000-0000-0000-0000-000000000001}", "2.0"));
  ASSERT_EQ(store.UnregisterTypeLib("{AAAA0000-0000-0000-0000-000000000001}", "1.0"), S_OK);
  EXPECT_TRUE(store.IsEmpty());
}

TEST_F(StoreTest, AStoreThatCannotBeWrittenFails) {
  // Folders cannot be created under /proc even by root, so the write fails whichever user runs the
  // test.
  CRegistrationStore bad("/proc/no/such/dir/classes.ini");
  EXPECT_EQ(bad.RegisterCategory("{X}", "d"), E_FAIL);
}

}  // namespace
