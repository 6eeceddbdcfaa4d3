#pragma once
// Objects that scripts drive by dispatch id: each class describes its interface once
// (members with types, events, stored property names) and objects answer GetIDsOfNames,
// Invoke, Load and events through it. Arguments are in call order (first argument first).
//
// An object lives in the module that made it: Release deletes it there, and while it lives
// it holds that module's lock (see ModuleLockCount).
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/com/variant.h"
#include "platform/core/geometry.h"

class QWidget;
class CDispatchObject;

struct ParamInfo {
  std::string name;
  VarType type = VarType::I4;
};

enum class MemberKind { Property, Method };

struct MemberInfo {
  DISPID id = 0;
  std::string name;
  MemberKind kind = MemberKind::Property;
  VarType type = VarType::Empty;  // the property's type, or a method's result (Empty: none)
  std::vector<ParamInfo> params;  // a method's arguments, or a property's index arguments
  bool readOnly = false;
};

struct EventInfo {
  DISPID id = 0;
  std::string name;
  std::vector<ParamInfo> params;
};

// A property as pages and persisted state name it ("ScrollBar" for ShowScrollBar).
struct PersistInfo {
  std::string storedName;
  DISPID id = 0;
};

// One member with its handlers; args are already of the declared types.
struct DispatchMember {
  MemberInfo info;
  std::function<HRESULT(CDispatchObject&, const std::vector<CVariant>& args, CVariant& result)> get;
  std::function<HRESULT(CDispatchObject&, const std::vector<CVariant>& args, const CVariant& value)> put;
  std::function<HRESULT(CDispatchObject&, const std::vector<CVariant>& args, CVariant& result)> call;
};

// The description of one dispatch interface and its event interface.
class CDispatchInterface {
public:
  explicit CDispatchInterface(std::string name, std::string eventsName = {})
      : m_name(std::move(name)), m_eventsName(std::move(eventsName)) {}

  const std::string& Name() const { return m_name; }
  const std::string& EventsName() const { return m_eventsName; }
  const std::vector<DispatchMember>& Members() const { return m_members; }
  const std::vector<EventInfo>& Events() const { return m_events; }
  const std::vector<PersistInfo>& Persisted() const { return m_persisted; }

  const DispatchMember* Find(DISPID id) const;
  // Case-insensitive.
  const DispatchMember* Find(std::string_view name) const;
  const EventInfo* FindEvent(DISPID id) const;

  void Add(DispatchMember member) { m_members.push_back(std::move(member)); }
  void AddEvent(EventInfo event) { m_events.push_back(std::move(event)); }
  void AddPersisted(PersistInfo info) { m_persisted.push_back(std::move(info)); }

private:
  std::string m_name;
  std::string m_eventsName;
  std::vector<DispatchMember> m_members;
  std::vector<EventInfo> m_events;
  std::vector<PersistInfo> m_persisted;
};

// Builds an interface for class T with typed handlers.
template <class T>
class CDispatchBuilder {
public:
  explicit CDispatchBuilder(CDispatchInterface& iface) : m_iface(iface) {}

  // A property; no setter makes it read-only.
  CDispatchBuilder& Property(DISPID id, std::string name, VarType type,
                             std::function<CVariant(T&)> get,
                             std::function<HRESULT(T&, const CVariant&)> put = {}) {
    DispatchMember m;
    m.info = {id, std::move(name), MemberKind::Property, type, {}, !put};
    m.get = [get](CDispatchObject& o, const std::vector<CVariant>&, CVariant& r) {
      r = get(static_cast<T&>(o));
      return S_OK;
    };
    if (put)
      m.put = [put](CDispatchObject& o, const std::vector<CVariant>&, const CVariant& v) {
        return put(static_cast<T&>(o), v);
      };
    m_iface.Add(std::move(m));
    return *this;
  }
  CDispatchBuilder& Method(DISPID id, std::string name, VarType result, std::vector<ParamInfo> params,
                           std::function<HRESULT(T&, const std::vector<CVariant>&, CVariant&)> call) {
    DispatchMember m;
    m.info = {id, std::move(name), MemberKind::Method, result, std::move(params), false};
    m.call = [call](CDispatchObject& o, const std::vector<CVariant>& a, CVariant& r) {
      return call(static_cast<T&>(o), a, r);
    };
    m_iface.Add(std::move(m));
    return *this;
  }
  CDispatchBuilder& Event(DISPID id, std::string name, std::vector<ParamInfo> params = {}) {
    m_iface.AddEvent({id, std::move(name), std::move(params)});
    return *this;
  }
  CDispatchBuilder& Persist(std::string storedName, DISPID id) {
    m_iface.AddPersisted({std::move(storedName), id});
    return *this;
  }

private:
  CDispatchInterface& m_iface;
};

// Receives the events an object fires (on the object's thread, while it fires them).
class IEventSink {
public:
  virtual ~IEventSink() = default;
  virtual void OnEvent(DISPID id, const std::string& name, const std::vector<CVariant>& args) = 0;
};

class CDispatchObject {
public:
  CDispatchObject();
  CDispatchObject(const CDispatchObject&);
  CDispatchObject& operator=(const CDispatchObject&) { return *this; }
  virtual ~CDispatchObject();

  virtual const CDispatchInterface& Interface() const = 0;

  // DISP_E_UNKNOWNNAME for a name the interface lacks; names compare without case.
  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) const;
  // flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET and/or DISPATCH_PROPERTYPUT. For a put the
  // value is the last argument. Arguments are coerced to the declared types first.
  HRESULT Invoke(DISPID id, WORD flags, const std::vector<CVariant>& args, CVariant* result = nullptr);
  // Shorthands by name.
  HRESULT GetProperty(std::string_view name, CVariant& value);
  HRESULT PutProperty(std::string_view name, const CVariant& value);
  HRESULT CallMethod(std::string_view name, const std::vector<CVariant>& args, CVariant* result = nullptr);

  // Initial state from stored name -> text pairs (a page's PARAM list): each value is coerced
  // to its property's type and put. Names the interface does not store are ignored; a value
  // that cannot be coerced leaves its property alone and the first such failure is returned.
  HRESULT Load(const std::map<std::string, std::string>& values);
  // After Load has put the values, in whatever order they came: the object's own
  // post-processing of its loaded state.
  virtual void OnPropertiesLoaded() {}

  // The sink that receives the events (null: none); not owned.
  void SetEventSink(IEventSink* sink) { m_sink = sink; }
  IEventSink* GetEventSink() const { return m_sink; }

  // The object's window, for objects that have one; by default none.
  virtual QWidget* CreateControlWindow(QWidget* parent, const CRect& rect) { return nullptr; }
  virtual void MoveControlWindow(const CRect& rect) {}
  virtual void DestroyControlWindow() {}

  void AddRef() { m_refs.fetch_add(1); }
  // Deletes the object when the last reference goes.
  virtual void Release();

protected:
  // Calls the sink with the event's name; nothing happens without a sink.
  void FireEvent(DISPID id, std::vector<CVariant> args = {});

private:
  std::atomic<int> m_refs{1};
  IEventSink* m_sink = nullptr;
};

// Live objects (and other locks) of the module this code is built into.
int ModuleLockCount();
void LockModule();
void UnlockModule();
