/*
 * Runs calls by name or id against the member table that Interface() returns. The by-name
 * shorthands resolve the id with GetIDsOfNames and go on to Invoke, which picks a handler from the
 * member's kind and the flags, checks the argument count and converts the arguments before calling
 * it. Load sends stored text down the same path. Each object counts once in gModuleLocks from
 * construction to destruction.
 */
#include "platform/com/dispatch.h"

namespace {
std::atomic<int> gModuleLocks{0};

// Converts the first count arguments, so neither args nor params may be shorter. It stops at the
// first failure, leaving out partly filled.
HRESULT CoerceArgs(const std::vector<ParamInfo>& params, const std::vector<CVariant>& args,
                   std::size_t count, std::vector<CVariant>& out) {
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    if (HRESULT hr = args[i].ChangeType(params[i].type, out[i]); FAILED(hr)) return hr;
  return S_OK;
}
}  // namespace

int ModuleLockCount() { return gModuleLocks.load(); }
void LockModule() { gModuleLocks.fetch_add(1); }
void UnlockModule() { gModuleLocks.fetch_sub(1); }

const DispatchMember* CDispatchInterface::Find(DISPID id) const {
  for (const auto& m : m_members)
    if (m.info.id == id) return &m;
  return nullptr;
}

const DispatchMember* CDispatchInterface::Find(std::string_view name) const {
  for (const auto& m : m_members)
    if (SameNameNoCase(m.info.name, name)) return &m;
  return nullptr;
}

const EventInfo* CDispatchInterface::FindEvent(DISPID id) const {
  for (const auto& e : m_events)
    if (e.id == id) return &e;
  return nullptr;
}

CDispatchObject::CDispatchObject() { LockModule(); }
// A copy is a live object of its own: it takes its own lock and starts with one reference and no
// sink.
CDispatchObject::CDispatchObject(const CDispatchObject&) { LockModule(); }
CDispatchObject::~CDispatchObject() { UnlockModule(); }

void CDispatchObject::Release() {
  // fetch_sub returns the count before the subtraction, so 1 means the last reference has just
  // gone.
  if (m_refs.fetch_sub(1) == 1) delete this;
}

HRESULT CDispatchObject::GetIDsOfNames(std::string_view name, DISPID& id) const {
  const DispatchMember* m = Interface().Find(name);
  if (!m) return DISP_E_UNKNOWNNAME;
  id = m->info.id;
  return S_OK;
}

HRESULT CDispatchObject::Invoke(DISPID id, WORD flags, const std::vector<CVariant>& args, CVariant* result) {
  const DispatchMember* m = Interface().Find(id);
  if (!m) return DISP_E_MEMBERNOTFOUND;
  const MemberInfo& info = m->info;
  CVariant scratch;
  // Handlers always get a variant to write to, even when the caller wants no result.
  CVariant& out = result ? *result : scratch;
  std::vector<CVariant> typed;
  if (info.kind == MemberKind::Method) {
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    if (args.size() != info.params.size()) return DISP_E_BADPARAMCOUNT;
    if (HRESULT hr = CoerceArgs(info.params, args, args.size(), typed); FAILED(hr)) return hr;
    out = CVariant();
    return m->call(*this, typed, out);
  }
  // Tested before the get, so flags that carry both store the value.
  if (flags & DISPATCH_PROPERTYPUT) {
    if (!m->put) return DISP_E_MEMBERNOTFOUND;
    // The value follows the index arguments: with one index, args[0] is the index and args[1] the
    // value.
    if (args.size() != info.params.size() + 1) return DISP_E_BADPARAMCOUNT;
    if (HRESULT hr = CoerceArgs(info.params, args, info.params.size(), typed); FAILED(hr)) return hr;
    CVariant value;
    if (HRESULT hr = args.back().ChangeType(info.type, value); FAILED(hr)) return hr;
    return m->put(*this, typed, value);
  }
  if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
  if (args.size() != info.params.size()) return DISP_E_BADPARAMCOUNT;
  if (HRESULT hr = CoerceArgs(info.params, args, args.size(), typed); FAILED(hr)) return hr;
  return m->get(*this, typed, out);
}

HRESULT CDispatchObject::GetProperty(std::string_view name, CVariant& value) {
  DISPID id = 0;
  if (HRESULT hr = GetIDsOfNames(name, id); FAILED(hr)) return hr;
  return Invoke(id, DISPATCH_PROPERTYGET, {}, &value);
}

HRESULT CDispatchObject::PutProperty(std::string_view name, const CVariant& value) {
  DISPID id = 0;
  if (HRESULT hr = GetIDsOfNames(name, id); FAILED(hr)) return hr;
  return Invoke(id, DISPATCH_PROPERTYPUT, {value});
}

HRESULT CDispatchObject::CallMethod(std::string_view name, const std::vector<CVariant>& args, CVariant* result) {
  DISPID id = 0;
  if (HRESULT hr = GetIDsOfNames(name, id); FAILED(hr)) return hr;
  return Invoke(id, DISPATCH_METHOD, args, result);
}

HRESULT CDispatchObject::Load(const std::map<std::string, std::string>& values) {
  HRESULT first = S_OK;
  for (const auto& [name, text] : values) {
    for (const PersistInfo& p : Interface().Persisted()) {
      if (!SameNameNoCase(p.storedName, name)) continue;
      HRESULT hr = Invoke(p.id, DISPATCH_PROPERTYPUT, {CVariant::Str(text)});
      // Later values are still put after a failure; only the first failure code is kept.
      if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
  }
  // Runs even when some values failed.
  OnPropertiesLoaded();
  return first;
}

void CDispatchObject::FireEvent(DISPID id, std::vector<CVariant> args) {
  if (!m_sink) return;
  // An id the interface does not describe still reaches the sink, with an empty name.
  const EventInfo* e = Interface().FindEvent(id);
  m_sink->OnEvent(id, e ? e->name : std::string(), args);
}
