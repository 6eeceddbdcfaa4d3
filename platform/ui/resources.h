#pragma once
// The program's resources as data: string table, menus, toolbar button lists and
// accelerator tables, read from JSON text (the program embeds its res/ files).
#include <map>
#include <string>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/core/types.h"

struct CMenuItemResource {
  UINT id = 0;           // 0 with no items: a separator
  CString text;          // "&New\tCtrl+N"; the part after the tab is the shortcut shown
  std::vector<CMenuItemResource> items;  // a popup when not empty
  bool IsSeparator() const { return id == 0 && items.empty() && text.empty(); }
  bool IsPopup() const { return !items.empty() || (id == 0 && !text.empty()); }
};

// One control of a dialog template; positions and sizes in dialog units.
struct CDialogItemResource {
  UINT id = 0;        // 0: a static that nothing refers to
  std::string kind;   // "button", "defbutton", "check", "static", "frame", and dialog_controls.h's
  int x = 0, y = 0, cx = 0, cy = 0;
  CString text;
  std::vector<std::string> styles;  // "hidden", "multiline", "center", "picture", "sunken"
  std::vector<CString> entries;     // the list of a combo box or list box
  bool HasStyle(const std::string& style) const;
};

// A dialog template: caption, font and size (dialog units) and its controls in tab order.
struct CDialogResource {
  CString caption;
  CString fontFace = "MS Sans Serif";
  int fontSize = 8;  // points
  int cx = 0, cy = 0;
  std::vector<std::string> styles;  // "caption", "sysmenu"
  std::vector<CDialogItemResource> items;
  bool HasStyle(const std::string& style) const;
  const CDialogItemResource* FindItem(UINT id) const;
};

struct CAcceleratorResource {
  std::string key;  // in Qt's portable key-sequence text, "Ctrl+N"
  UINT id = 0;
};

class CResources {
public:
  // The program's tables (empty until loaded).
  static CResources& Get();

  // Each loads one table from JSON text and returns false on malformed text (the table
  // is then left as it was).
  bool LoadStrings(const std::string& json);
  bool LoadMenus(const std::string& json);
  bool LoadToolBars(const std::string& json);
  bool LoadAccelerators(const std::string& json);
  bool LoadDialogs(const std::string& json);
  // Loads strings.json, menus.json, toolbars.json, accelerators.json and dialogs.json from a folder
  // (a Qt resource folder such as ":/res/ui" works too), then every dialogs/*.json and menus/*.json; false when one
  // is missing or bad.
  bool LoadFolder(const std::string& folder);

  // The string, or "" when there is none.
  CString LoadString(UINT id) const;
  bool HasString(UINT id) const { return m_strings.count(id) != 0; }
  // Substring n of a "\n"-separated string (document template strings, prompt\ntip).
  static CString GetSubString(const CString& s, int n);
  const std::vector<CMenuItemResource>* GetMenu(UINT id) const;
  // Button command ids, 0 for a separator; null when there is no such toolbar.
  const std::vector<UINT>* GetToolBar(UINT id) const;
  const std::vector<CAcceleratorResource>* GetAccelerators(UINT id) const;
  const CDialogResource* GetDialog(UINT id) const;

private:
  std::map<UINT, CString> m_strings;
  std::map<UINT, std::vector<CMenuItemResource>> m_menus;
  std::map<UINT, std::vector<UINT>> m_toolbars;
  std::map<UINT, std::vector<CAcceleratorResource>> m_accels;
  std::map<UINT, CDialogResource> m_dialogs;
};

// Shorthand for CResources::Get().LoadString.
CString AfxLoadString(UINT id);
