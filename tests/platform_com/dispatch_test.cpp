/*
 * Drives an automation object the way a script host would: names are resolved to ids, calls go
 * through Invoke with access, argument count and types checked, stored settings are loaded by
 * their persisted names, and fired events land in a sink. The sample object describes its members
 * in one static table whose handlers receive the instance to work on, so the table itself holds no
 * object state. The tests compare returned codes and values, then look at the sample's plain
 * fields to see what a call really stored.
 */
#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A small object: a 16-bit property stored as "Fret", a read-only name, an indexed property,
// a method, and an event it fires from the method.
class Sample : public CDispatchObject {
public:
  static const CDispatchInterface& ClassInterface() {
    // Built once on first use and shared by all instances, which is why the handlers take the
    // object as a parameter instead of capturing it.
    static const CDispatchInterface iface = [] {
      CDispatchInterface i("_DSample", "_DSampleEvents");
      CDispatchBuilder<Sample>(i)
          .Property(1, "FretStart", VarType::I2, [](Sample& s) { return CVariant::I2(s.start); },
                    [](Sample& s, const CVariant& v) { s.start = v.AsI2(); return S_OK; })
          .Property(2, "Title", VarType::BStr, [](Sample&) { return CVariant::Str("sample"); })
          .Property(3, "Enabled", VarType::Bool, [](Sample& s) { return CVariant::Bool(s.enabled); },
                    [](Sample& s, const CVariant& v) { s.enabled = v.AsBool(); return S_OK; })
          .Method(4, "Add", VarType::I4, {{"a", VarType::I4}, {"b", VarType::I4}},
                  [](Sample& s, const std::vector<CVariant>& a, CVariant& r) {
                    // This handler returns only S_OK, so the arity and type errors expected of
                    // "Add" further down have to arise before it runs. Arguments arrive under
                    // their declared types: I2(2) and the text "3" add up to I4(5).
                    r = CVariant::I4(a[0].AsI4() + a[1].AsI4());
                    s.Fire(r);
                    return S_OK;
                  })
          .Event(1, "Sum", {{"value", VarType::I4}})
          .Persist("Fret", 1)
          .Persist("Enabled", 3);
      // An indexed property is filled in by hand: its handlers get the indices as a vector, and
      // the put handler gets the new value apart from them.
      DispatchMember indexed;
      indexed.info = {5, "NoteSelected", MemberKind::Property, VarType::Bool,
                      {{"string", VarType::I2}, {"fret", VarType::I2}}, false};
      indexed.get = [](CDispatchObject& o, const std::vector<CVariant>& a, CVariant& r) {
        r = CVariant::Bool(static_cast<Sample&>(o).marks.count({a[0].AsI2(), a[1].AsI2()}) > 0);
        return S_OK;
      };
      indexed.put = [](CDispatchObject& o, const std::vector<CVariant>& a, const CVariant& v) {
        auto& marks = static_cast<Sample&>(o).marks;
        // Marks is a set of (string, fret) pairs, so putting true twice keeps one entry and
        // putting false on an unmarked pair changes nothing.
        if (v.AsBool()) marks.insert({a[0].AsI2(), a[1].AsI2()});
        else marks.erase({a[0].AsI2(), a[1].AsI2()});
        return S_OK;
      };
      i.Add(indexed);
      return i;
    }();
    return iface;
  }
  const CDispatchInterface& Interface() const override { return ClassInterface(); }
  void Fire(const CVariant& v) { FireEvent(1, {v}); }

  std::int16_t start = 0;
  bool enabled = false;
  std::set<std::pair<int, int>> marks;
};

// Flattens an event to "name:id:value", for example "Sum:1:I4:9". The at(0) throws for an event
// without arguments, so this sink suits only events that carry at least one.
struct Sink : IEventSink {
  void OnEvent(DISPID id, const std::string& name, const std::vector<CVariant>& args) override {
    events.push_back(name + ":" + std::to_string(id) + ":" + args.at(0).Describe());
  }
  std::vector<std::string> events;
};

TEST(Dispatch, NamesWithoutCaseAndInvokeResults) {
  Sample s;
  DISPID id = 0;
  EXPECT_EQ(s.GetIDsOfNames("fretSTART", id), S_OK);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(s.GetIDsOfNames("Nope", id), DISP_E_UNKNOWNNAME);

  struct Case {
    const char* what;
    DISPID id;
    WORD flags;
    std::vector<CVariant> args;
    HRESULT hr;
    CVariant result;
  };
  // The rows run in order on one object and depend on each other: the first put stores 5 from the
  // text "5", which the gets then read. For the indexed put the last argument is the value, so (1,
  // 3, I4(1)) marks the pair (1, 3) with 1 coerced to true, and (1, 4) stays unmarked.
  const std::vector<Case> cases = {
      {"put coerced", 1, DISPATCH_PROPERTYPUT, {CVariant::Str("5")}, S_OK, {}},
      {"get", 1, DISPATCH_PROPERTYGET, {}, S_OK, CVariant::I2(5)},
      {"script get also as a call", 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, S_OK, CVariant::I2(5)},
      {"put out of range", 1, DISPATCH_PROPERTYPUT, {CVariant::I4(40000)}, DISP_E_OVERFLOW, {}},
      {"put without value", 1, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT, {}},
      {"read-only", 2, DISPATCH_PROPERTYPUT, {CVariant::Str("x")}, DISP_E_MEMBERNOTFOUND, {}},
      {"method", 4, DISPATCH_METHOD, {CVariant::I2(2), CVariant::Str("3")}, S_OK, CVariant::I4(5)},
      {"method arity", 4, DISPATCH_METHOD, {CVariant::I2(2)}, DISP_E_BADPARAMCOUNT, {}},
      {"method type", 4, DISPATCH_METHOD, {CVariant::I2(2), CVariant::Str("x")}, DISP_E_TYPEMISMATCH, {}},
      {"method put", 4, DISPATCH_PROPERTYPUT, {CVariant::I2(2)}, DISP_E_MEMBERNOTFOUND, {}},
      {"indexed put", 5, DISPATCH_PROPERTYPUT, {CVariant::I2(1), CVariant::I2(3), CVariant::I4(1)}, S_OK, {}},
      {"indexed get", 5, DISPATCH_PROPERTYGET, {CVariant::I2(1), CVariant::I2(3)}, S_OK, CVariant::Bool(true)},
      {"indexed get other", 5, DISPATCH_PROPERTYGET, {CVariant::I2(1), CVariant::I2(4)}, S_OK, CVariant::Bool(false)},
      {"unknown id", 77, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVariant r;
    EXPECT_EQ(s.Invoke(c.id, c.flags, c.args, &r), c.hr);
    if (SUCCEEDED(c.hr)) {
      // The result is compared only on success; a successful put is expected to leave it empty.
      EXPECT_EQ(r, c.result);
    }
  }
  // Still the 5 of the first row: the refused 40000, too large for 16 bits, did not reach the
  // field.
  EXPECT_EQ(s.start, 5);
}

TEST(Dispatch, EventsReachTheSink) {
  Sample s;
  s.CallMethod("Add", {CVariant::I4(1), CVariant::I4(2)});  // no sink: nothing happens
  Sink sink;
  s.SetEventSink(&sink);
  s.CallMethod("Add", {CVariant::I4(4), CVariant::I4(5)});
  EXPECT_EQ(sink.events, (std::vector<std::string>{"Sum:1:I4:9"}));
  EXPECT_EQ(s.Interface().Events().size(), 1u);
  EXPECT_EQ(s.Interface().EventsName(), "_DSampleEvents");
}

TEST(Dispatch, LoadCoercesStoredNamesAndIgnoresOthers) {
  Sample s;
  // Stored names also match without case, "fret" finding "Fret". The names beginning with an
  // underscore are absent from the table and do not turn the load into a failure.
  EXPECT_EQ(s.Load({{"fret", "7"}, {"_Version", "65536"}, {"_ExtentX", "13229"}, {"Enabled", "-1"}}), S_OK);
  EXPECT_EQ(s.start, 7);
  EXPECT_TRUE(s.enabled);
  // The call reports the overflow of 99999, yet Enabled from the same list is applied, so a failed
  // load can still have changed the object.
  EXPECT_EQ(s.Load({{"Fret", "99999"}, {"Enabled", "0"}}), DISP_E_OVERFLOW);
  EXPECT_EQ(s.start, 7);  // a bad value leaves its property alone
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.Load({{"FretStart", "3"}}), S_OK);  // dispatch names are not stored names
  EXPECT_EQ(s.start, 7);
}

TEST(Dispatch, ObjectsHoldTheModuleAndReleaseDeletes) {
  // Compared with the count on entry, since the counter belongs to the module and not to this
  // object.
  int before = ModuleLockCount();
  auto* s = new Sample();
  s->AddRef();
  EXPECT_EQ(ModuleLockCount(), before + 1);
  s->Release();
  // The lock is held per object, not per reference: a new object already owns one reference,
  // AddRef makes two, and only the second Release deletes it and gives the lock back. The pointer
  // must not be used after that.
  EXPECT_EQ(ModuleLockCount(), before + 1);
  s->Release();
  EXPECT_EQ(ModuleLockCount(), before);
}

}  // namespace
