#pragma once
// Run-time class names: every class that others tell apart by name returns its exact
// name and answers kind tests for itself and its bases. Classes created by name register
// a factory.
#include <functional>
#include <memory>
#include <string_view>

class CObject {
public:
  virtual ~CObject() = default;
  virtual const char* GetRuntimeClassName() const { return "CObject"; }
  virtual bool IsKindOf(std::string_view name) const { return name == "CObject"; }
  bool IsClass(std::string_view name) const { return name == GetRuntimeClassName(); }
};

// Inside a class body: QVX_DECLARE_CLASS(CNote2, CQVXSymbol)
#define QVX_DECLARE_CLASS(Name, Base)                                              \
public:                                                                            \
  const char* GetRuntimeClassName() const override { return #Name; }              \
  bool IsKindOf(std::string_view name) const override {                            \
    return name == #Name || Base::IsKindOf(name);                                  \
  }

namespace qvx {
using ObjectFactory = std::function<std::unique_ptr<CObject>()>;
// Registers a factory under a class name; returns true so it can seed a static.
bool RegisterClassFactory(std::string_view name, ObjectFactory factory);
// Creates an object of the named class, or null when no class of that name is known.
std::unique_ptr<CObject> CreateObjectByName(std::string_view name);
}

// At namespace scope in a .cpp: QVX_IMPLEMENT_DYNCREATE(CQVX20View)
#define QVX_IMPLEMENT_DYNCREATE(Name)                                              \
  static const bool qvx_registered_##Name =                                        \
      qvx::RegisterClassFactory(#Name, [] { return std::unique_ptr<CObject>(new Name()); });
