#pragma once
// Commands and their update handlers. A command id is routed along a chain of targets
// (active view, its document, the child frame, the main frame, the application); the
// first target with a handler takes it. Update handlers set the state of the menu item or
// button before it is shown. Free of Qt so the song model can take part in the route.
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/types.h"

// The framework's help commands: help finder, context help (Shift+F1), help (F1), default
// help. Frames' help contexts are this base plus the frame's resource id.
constexpr UINT ID_HELP_FINDER = 0xE143, ID_CONTEXT_HELP = 0xE145, ID_HELP = 0xE146, ID_DEFAULT_HELP = 0xE147;
constexpr unsigned HID_BASE_RESOURCE = 0x20000;

// The state a command's update handler sets on its menu item or button.
class CCmdUI {
public:
  virtual ~CCmdUI() = default;
  virtual void Enable(bool on = true) = 0;
  // 0 unchecked, 1 checked, 2 indeterminate (shown as checked).
  virtual void SetCheck(int check = 1) = 0;
  virtual void SetText(std::string_view text) = 0;
  UINT m_nID = 0;
};

// A target's handlers by command id (single ids and ranges).
class CCommandMap {
public:
  void On(UINT id, std::function<void()> handler) { m_commands[{id, id}] = [h = std::move(handler)](UINT) { h(); }; }
  void OnRange(UINT first, UINT last, std::function<void(UINT)> handler) { m_commands[{first, last}] = std::move(handler); }
  void OnUpdate(UINT id, std::function<void(CCmdUI&)> handler) { m_updates[{id, id}] = std::move(handler); }
  void OnUpdateRange(UINT first, UINT last, std::function<void(CCmdUI&)> handler) {
    m_updates[{first, last}] = std::move(handler);
  }

  // Runs the command (ui null) or its update; false when this map has no handler for it.
  // A command with a handler but no update handler is enabled.
  bool Dispatch(UINT id, CCmdUI* ui) const {
    if (ui) {
      if (auto* u = Find(m_updates, id)) { (*u)(*ui); return true; }
      if (Find(m_commands, id)) { ui->Enable(true); return true; }
      return false;
    }
    if (auto* c = Find(m_commands, id)) { (*c)(id); return true; }
    return false;
  }
  bool Handles(UINT id) const { return Find(m_commands, id) != nullptr; }

private:
  using Range = std::pair<UINT, UINT>;
  template <class Map>
  static const typename Map::mapped_type* Find(const Map& map, UINT id) {
    // Ranges never overlap within one target; the last range starting at or before id.
    auto it = map.upper_bound({id, ~0u});
    if (it == map.begin()) return nullptr;
    --it;
    return (id >= it->first.first && id <= it->first.second) ? &it->second : nullptr;
  }
  std::map<Range, std::function<void(UINT)>> m_commands;
  std::map<Range, std::function<void(CCmdUI&)>> m_updates;
};

class CCmdTarget : public CObject {
  QVX_DECLARE_CLASS(CCmdTarget, CObject)
public:
  // Runs the command (ui null) or its update handler along this target's part of the
  // route; true when some target there handled it.
  virtual bool OnCmdMsg(UINT id, CCmdUI* ui) { return m_commandMap.Dispatch(id, ui); }

protected:
  CCommandMap m_commandMap;
};
