/*
 * Keeps a mutex-guarded map from class names to factories; registering a name again replaces its
 * factory.
 */
#include "platform/core/object.h"

#include <map>
#include <mutex>
#include <string>

namespace qvx {
namespace {
struct Registry {
  std::mutex lock;
  std::map<std::string, ObjectFactory, std::less<>> factories;
};
// Built on first use, so static initialisers in other .cpp files can register before this one's
// statics exist.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

bool RegisterClassFactory(std::string_view name, ObjectFactory factory) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.factories[std::string(name)] = std::move(factory);
  return true;
}

std::unique_ptr<CObject> CreateObjectByName(std::string_view name) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.factories.find(name);
  if (it == r.factories.end()) return nullptr;
  return it->second();
}
}  // namespace qvx
