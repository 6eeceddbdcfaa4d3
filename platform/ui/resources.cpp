/*
 * Reads the program's string, menu, toolbar, accelerator and dialog tables from JSON and serves
 * them by numeric id. A loader parses its whole text into a local map and merges that into the
 * shared tables after everything has passed, so bad text changes nothing. Merging replaces entries
 * with the same id and keeps the others, which lets LoadFolder spread menus and dialogs over
 * several files. Lookups return null or an empty string for an unknown id, so loading has to come
 * before use.
 */
#include "platform/ui/resources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
// The top level must be an object; an array fails even when it is valid JSON. out is written on
// success only.
bool ParseObject(const std::string& json, QJsonObject& out) {
  QJsonParseError err;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  out = doc.object();
  return true;
}

// JSON keys are text, so ids are read as decimal numbers: "57600" passes, while "-1", "12a" and ""
// fail.
bool ParseId(const QString& key, UINT& id) {
  bool ok = false;
  id = key.toUInt(&ok);
  return ok;
}

// Resource text is 8-bit program text; the JSON files are UTF-8.
CString ToProgramText(const QString& s) { return CString(Utf8ToCp1252(s.toStdString())); }

// Calls itself for popups, to whatever depth the JSON nests. On failure out may hold the items
// read so far, so callers pass a list they can discard.
bool ParseMenuItems(const QJsonArray& array, std::vector<CMenuItemResource>& out) {
  for (const QJsonValue& v : array) {
    if (!v.isObject()) return false;
    QJsonObject o = v.toObject();
    CMenuItemResource item;
    // The untouched item has id 0, no text and no items, which is what IsSeparator tests. Other
    // members of a separator are ignored.
    if (o.value("separator").toBool()) {
      out.push_back(item);
      continue;
    }
    item.text = ToProgramText(o.value("text").toString());
    item.id = static_cast<UINT>(o.value("id").toInt(0));
    if (o.contains("items")) {
      if (!ParseMenuItems(o.value("items").toArray(), item.items)) return false;
      // An empty popup is refused: with an id it would be indistinguishable from a command.
      if (item.items.empty()) return false;
    } else if (item.id == 0) {
      // Text with id 0 and no items would count as a popup in IsPopup.
      return false;
    }
    out.push_back(std::move(item));
  }
  return true;
}
// A missing list means no styles; a JSON null, or an array with something other than strings, is
// an error.
bool ParseStyles(const QJsonValue& v, std::vector<std::string>& out) {
  if (v.isUndefined()) return true;
  if (!v.isArray()) return false;
  for (const QJsonValue& style : v.toArray()) {
    if (!style.isString()) return false;
    out.push_back(style.toString().toStdString());
  }
  return true;
}

bool ParseDialogItem(const QJsonValue& v, CDialogItemResource& item) {
  if (!v.isObject()) return false;
  QJsonObject o = v.toObject();
  // toArray gives an empty array for a missing or wrongly typed value, so the size test below
  // catches those too.
  QJsonArray rect = o.value("rect").toArray();
  if (!o.value("kind").isString() || rect.size() != 4) return false;
  // toInt yields its default for a number that is not whole, so 10.5 turns into -1 and is refused
  // like a negative one.
  for (const QJsonValue& n : rect)
    if (!n.isDouble() || n.toInt(-1) < 0) return false;
  // Checked before the cast to unsigned, where -1 would become a huge id. A missing id counts as
  // 0.
  if (o.value("id").toInt(0) < 0) return false;
  item.id = static_cast<UINT>(o.value("id").toInt(0));
  item.kind = o.value("kind").toString().toStdString();
  item.x = rect[0].toInt();
  item.y = rect[1].toInt();
  item.cx = rect[2].toInt();
  item.cy = rect[3].toInt();
  item.text = ToProgramText(o.value("text").toString());
  // No "entries" member gives an empty loop and an empty list.
  for (const QJsonValue& e : o.value("entries").toArray()) {
    if (!e.isString()) return false;
    item.entries.push_back(ToProgramText(e.toString()));
  }
  return ParseStyles(o.value("styles"), item.styles);
}

bool ParseDialog(const QJsonValue& v, CDialogResource& dlg) {
  if (!v.isObject()) return false;
  QJsonObject o = v.toObject();
  QJsonArray size = o.value("size").toArray();
  // Both sizes must be whole numbers above 0; the default 0 makes a missing or wrongly typed one
  // fail.
  if (size.size() != 2 || size[0].toInt(0) <= 0 || size[1].toInt(0) <= 0) return false;
  dlg.cx = size[0].toInt();
  dlg.cy = size[1].toInt();
  dlg.caption = ToProgramText(o.value("caption").toString());
  // Without this member the defaults of CDialogResource stay, MS Sans Serif at 8 points. When
  // present, it must hold both face and size.
  if (o.contains("font")) {
    QJsonArray font = o.value("font").toArray();
    if (font.size() != 2 || !font[0].isString() || font[1].toInt(0) <= 0) return false;
    dlg.fontFace = ToProgramText(font[0].toString());
    dlg.fontSize = font[1].toInt();
  }
  if (!ParseStyles(o.value("styles"), dlg.styles)) return false;
  for (const QJsonValue& c : o.value("controls").toArray()) {
    CDialogItemResource item;
    if (!ParseDialogItem(c, item)) return false;
    // Appending keeps the order of the JSON array, which is the tab order.
    dlg.items.push_back(std::move(item));
  }
  return true;
}
}  // namespace

bool CDialogItemResource::HasStyle(const std::string& style) const {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

bool CDialogResource::HasStyle(const std::string& style) const {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// The first match wins, so id 0 finds the first control without an id of its own. The pointer goes
// into items and is lost when that vector changes.
const CDialogItemResource* CDialogResource::FindItem(UINT id) const {
  for (const CDialogItemResource& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// Made on the first call and shared by all callers.
CResources& CResources::Get() {
  static CResources r;
  return r;
}

bool CResources::LoadStrings(const std::string& json) {
  QJsonObject o;
  if (!ParseObject(json, o)) return false;
  std::map<UINT, CString> strings;
  for (auto it = o.begin(); it != o.end(); ++it) {
    UINT id;
    if (!ParseId(it.key(), id) || !it.value().isString()) return false;
    strings[id] = ToProgramText(it.value().toString());
  }
  // An id already in the table gets the new text; ids absent from this JSON keep theirs.
  for (auto& [id, s] : strings) m_strings[id] = s;
  return true;
}

bool CResources::LoadMenus(const std::string& json) {
  QJsonObject o;
  if (!ParseObject(json, o)) return false;
  std::map<UINT, std::vector<CMenuItemResource>> menus;
  for (auto it = o.begin(); it != o.end(); ++it) {
    UINT id;
    if (!ParseId(it.key(), id) || !it.value().isArray()) return false;
    // menus[id] makes the entry even for an empty array, so GetMenu then returns an empty list
    // instead of null.
    if (!ParseMenuItems(it.value().toArray(), menus[id])) return false;
  }
  for (auto& [id, m] : menus) m_menus[id] = std::move(m);
  return true;
}

bool CResources::LoadToolBars(const std::string& json) {
  QJsonObject o;
  if (!ParseObject(json, o)) return false;
  std::map<UINT, std::vector<UINT>> bars;
  for (auto it = o.begin(); it != o.end(); ++it) {
    UINT id;
    if (!ParseId(it.key(), id) || !it.value().isArray()) return false;
    for (const QJsonValue& b : it.value().toArray()) {
      // 0 passes because it marks a separator; negative, fractional and non-numeric values are
      // refused.
      if (!b.isDouble() || b.toInt(-1) < 0) return false;
      bars[id].push_back(static_cast<UINT>(b.toInt()));
    }
  }
  for (auto& [id, b] : bars) m_toolbars[id] = std::move(b);
  return true;
}

bool CResources::LoadAccelerators(const std::string& json) {
  QJsonObject o;
  if (!ParseObject(json, o)) return false;
  std::map<UINT, std::vector<CAcceleratorResource>> tables;
  for (auto it = o.begin(); it != o.end(); ++it) {
    UINT id;
    if (!ParseId(it.key(), id) || !it.value().isArray()) return false;
    for (const QJsonValue& a : it.value().toArray()) {
      QJsonArray pair = a.toArray();
      // An entry is a pair such as ["Ctrl+N", 100]. Anything that is not an array reads as empty
      // and fails the size test.
      if (pair.size() != 2 || !pair[0].isString() || !pair[1].isDouble()) return false;
      // The key text stays UTF-8 and skips ToProgramText, unlike captions and menu texts.
      tables[id].push_back({pair[0].toString().toStdString(), static_cast<UINT>(pair[1].toInt())});
    }
  }
  for (auto& [id, t] : tables) m_accels[id] = std::move(t);
  return true;
}

bool CResources::LoadDialogs(const std::string& json) {
  QJsonObject o;
  if (!ParseObject(json, o)) return false;
  std::map<UINT, CDialogResource> dialogs;
  for (auto it = o.begin(); it != o.end(); ++it) {
    UINT id;
    if (!ParseId(it.key(), id) || !ParseDialog(it.value(), dialogs[id])) return false;
  }
  // A template with a known id is replaced as a whole; its controls are not merged with the old
  // ones.
  for (auto& [id, d] : dialogs) m_dialogs[id] = std::move(d);
  return true;
}

bool CResources::LoadFolder(const std::string& folder) {
  auto read = [&](const char* name, std::string& out) {
    QFile f(QString::fromStdString(folder + "/" + name));
    if (!f.open(QIODevice::ReadOnly)) return false;
    out = f.readAll().toStdString();
    return true;
  };
  std::string s, m, t, a, d;
  // All five files are read before the first is parsed, so a missing one leaves every table as it
  // was.
  if (!read("strings.json", s) || !read("menus.json", m) || !read("toolbars.json", t) || !read("accelerators.json", a) ||
      !read("dialogs.json", d))
    return false;
  bool ok = LoadStrings(s);
  // The load call stands before "&& ok" so that it runs even after an earlier failure. One bad
  // file costs its own table, not the ones after it.
  ok = LoadMenus(m) && ok;
  ok = LoadToolBars(t) && ok;
  ok = LoadAccelerators(a) && ok;
  ok = LoadDialogs(d) && ok;
  // Further dialog templates and menus (popup menus of the views), one file per group.
  auto loadAll = [&](const char* sub, bool (CResources::*load)(const std::string&)) {
    // A folder that does not exist lists no files and is no error.
    QDir extra(QString::fromStdString(folder + "/" + sub));
    // Matched by suffix here: a name filter would start the regular-expression engine.
    for (const QString& name : extra.entryList(QDir::Files, QDir::Name)) {
      if (!name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) continue;
      QFile f(extra.filePath(name));
      // A file that cannot be opened or parsed makes the result false, but the files after it are
      // still loaded. Name order decides which file wins when two define the same id.
      ok = f.open(QIODevice::ReadOnly) && (this->*load)(f.readAll().toStdString()) && ok;
    }
  };
  // Runs after the main files, so a template here replaces one with the same id from dialogs.json.
  loadAll("dialogs", &CResources::LoadDialogs);
  loadAll("menus", &CResources::LoadMenus);
  return ok;
}

CString CResources::LoadString(UINT id) const {
  auto it = m_strings.find(id);
  return it == m_strings.end() ? CString() : it->second;
}

// Parts count from 0: for "a\nb\nc" and n = 1 the loop sets start to 2, the next newline is at 3,
// and the result is "b". Asking past the last part gives an empty string, the same as a part that
// is empty.
CString CResources::GetSubString(const CString& s, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string::npos) return CString();
    start = nl + 1;
  }
  std::size_t end = s.find('\n', start);
  // The last part has no newline after it and runs to the end of the string.
  return CString(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// The pointer goes into the map, whose nodes do not move when other ids are added. Loading the
// same id again changes the list behind it, so item pointers must not be kept across a load.
const std::vector<CMenuItemResource>* CResources::GetMenu(UINT id) const {
  auto it = m_menus.find(id);
  return it == m_menus.end() ? nullptr : &it->second;
}

const std::vector<UINT>* CResources::GetToolBar(UINT id) const {
  auto it = m_toolbars.find(id);
  return it == m_toolbars.end() ? nullptr : &it->second;
}

const std::vector<CAcceleratorResource>* CResources::GetAccelerators(UINT id) const {
  auto it = m_accels.find(id);
  return it == m_accels.end() ? nullptr : &it->second;
}

// The template stays owned by the table; callers must test for null before using it.
const CDialogResource* CResources::GetDialog(UINT id) const {
  auto it = m_dialogs.find(id);
  return it == m_dialogs.end() ? nullptr : &it->second;
}

CString AfxLoadString(UINT id) { return CResources::Get().LoadString(id); }
