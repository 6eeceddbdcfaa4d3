// The built libQVXTools1.so, loaded as a host loads it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "controls/class_ids.h"
#include "controls_support.h"
#include "platform/com/com_library.h"
#include "platform/midi/capture_driver.h"

namespace {

using ModuleLibraryFixture = qvxtest::TempStoreFixture;

TEST_F(ModuleLibraryFixture, RegistersCreatesByProgIdInvokesAndUnregisters) {
  // The module is given the host's MIDI driver when it is opened.
  SetMidiDriver(std::make_shared<CCaptureMidiDriver>());
  // Open reports a failure through error as well as a null result, so the assertion can print the
  // reason.
  std::string error;
  CComLibraries libraries;
  CComLibrary* lib = libraries.Open(QVX_TOOLS_MODULE, &error);
  ASSERT_NE(lib, nullptr) << error;
  EXPECT_STREQ(lib->Table().moduleName, "QVXTools1");
  ASSERT_NE(lib->Symbol("DllSetMidiDriver"), nullptr);

  ASSERT_EQ(lib->RegisterServer(), S_OK);
  // Opened after RegisterServer, so it reads what the module has just written.
  CRegistrationStore store(path);
  ASSERT_FALSE(store.IsEmpty());
  auto record = store.FindClass(qvxtools::ids::kScaleNote);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->progId, "QVXTools1.ScaleNote");

  CDispatchObject* note = nullptr;
  // The ProgID was registered as "QVXTools1.ScaleNote" and is asked for in lower case, so the
  // lookup must ignore case.
  ASSERT_EQ(libraries.CreateObject(store, "qvxtools1.scalenote", &note), S_OK);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(lib->CanUnloadNow(), S_FALSE);  // a live object keeps the module
  EXPECT_EQ(note->Interface().Name(), "IScaleNote");
  DISPID id = 0;
  ASSERT_EQ(note->GetIDsOfNames("MIDI", id), S_OK);
  EXPECT_EQ(id, 4);
  // The put passes the text "64" and the get below returns the short 64, so the property converts
  // what it is given to its own type.
  EXPECT_EQ(note->Invoke(id, DISPATCH_PROPERTYPUT, {CVariant::Str("64")}), S_OK);
  CVariant v;
  EXPECT_EQ(note->Invoke(id, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v, CVariant::I2(64));
  // Member 9 takes three shorts, and reading member 2 afterwards gives 1, the first of them.
  EXPECT_EQ(note->Invoke(9, DISPATCH_METHOD, {CVariant::I2(1), CVariant::I2(2), CVariant::I2(59)}), S_OK);
  EXPECT_EQ(note->Invoke(2, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v, CVariant::I2(1));
  EXPECT_EQ(note->Invoke(99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);

  CDispatchObject* scale = nullptr;
  ASSERT_EQ(libraries.CreateObject(store, "QVXTools1.QVXScale", &scale), S_OK);
  EXPECT_TRUE(scale->Interface().Members().empty());
  CDispatchObject* none = nullptr;
  EXPECT_EQ(libraries.CreateObject(store, "QVXTools1.NoSuchThing", &none), CComLibraries::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(none, nullptr);

  note->Release();
  // The scale object is still alive, so releasing the note alone must not let the module unload.
  EXPECT_EQ(lib->CanUnloadNow(), S_FALSE);
  scale->Release();
  EXPECT_EQ(lib->CanUnloadNow(), S_OK);
  CDispatchObject* again = nullptr;
  // The class ID works in place of the ProgID. The object is released before the module is
  // unregistered.
  ASSERT_EQ(libraries.CreateObject(store, qvxtools::ids::kQVXScale, &again), S_OK);
  again->Release();
  ASSERT_EQ(lib->UnregisterServer(), S_OK);
  EXPECT_TRUE(store.IsEmpty());
  // The module was given the driver separately from the host's own setting, so both are cleared.
  lib->ShareMidiDriver(nullptr);
  SetMidiDriver(nullptr);
}

TEST(ModuleLibrary, AFileThatIsNoModuleIsRefused) {
  std::string error;
  EXPECT_EQ(CComLibrary::Load("/nonexistent/libQVXTools1.so", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
