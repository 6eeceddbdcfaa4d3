/*
 * Stores class, ProgID, type library and category registrations as slash-separated keys of one INI
 * file, through QSettings. The object's only state is the path: operations open their own
 * QSettings, build keys with the helpers below, and changes end in Written, which flushes them and
 * turns the outcome into an HRESULT. A class entry names its ProgID and the ProgID entry names the
 * class, so removal handles both sides. Memberships sit under the class while descriptions sit
 * under Category, and a category must be registered before AddClassToCategory accepts it.
 */
#include "platform/com/registration_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cctype>
#include <cstdlib>

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
// A missing key gives an invalid QVariant, which turns into an empty string, so absent and empty
// values read alike.
std::string S(const QVariant& v) { return v.toString().toStdString(); }

// Keys of the store; identifiers are kept upper-case so that lookups ignore case.
QString ClassKey(const CLSID& clsid) { return "CLSID/" + Q(Upper(clsid)); }
QString ProgIdKey(const std::string& progId) { return "ProgID/" + Q(Upper(progId)); }
// The version is not upper-cased and has to match exactly: library {ab} version 1.0 gives
// TypeLib/{AB}/1.0.
QString TypeLibKey(const std::string& libId, const std::string& version) {
  return "TypeLib/" + Q(Upper(libId)) + "/" + Q(version);
}
QString CategoryKey(const std::string& catid) { return "Category/" + Q(Upper(catid)); }
const char* const kImplemented = "Implemented Categories";

// The explicit sync writes pending changes now; left to the QSettings destructor, a failed write
// could not be returned to the caller.
HRESULT Written(QSettings& s) {
  s.sync();
  return s.status() == QSettings::NoError ? S_OK : E_FAIL;
}

// allKeys also lists keys of nested groups, so a group goes only when nothing is left at any
// depth. endGroup comes before remove because remove takes its key relative to the current group.
void RemoveEmptyParents(QSettings& s, const QString& group) {
  s.beginGroup(group);
  bool empty = s.allKeys().isEmpty();
  s.endGroup();
  if (empty) s.remove(group);
}

}  // namespace

std::string CRegistrationStore::DefaultPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("QVX20_CLASS_STORE"); env && *env) return env;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dir.isEmpty()) dir = QString::fromLocal8Bit(qgetenv("HOME")) + "/.local/share";
  return (dir + "/Veskar Music/QVX20/classes.ini").toStdString();
}

CRegistrationStore::CRegistrationStore(std::string path) : m_path(std::move(path)) {}

HRESULT CRegistrationStore::RegisterTypeLib(const TypeLibRecord& lib) {
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.beginGroup(TypeLibKey(lib.libId, lib.version));
  // An empty key removes everything in the current group, so no value of an earlier registration
  // of this library version survives.
  s.remove("");
  s.setValue("Name", Q(lib.name));
  s.setValue("HelpString", Q(lib.helpString));
  s.setValue("HelpFile", Q(lib.helpFile));
  s.setValue("Module", Q(lib.modulePath));
  s.endGroup();
  return Written(s);
}

HRESULT CRegistrationStore::UnregisterTypeLib(const std::string& libId, const std::string& version) {
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.remove(TypeLibKey(libId, version));
  RemoveEmptyParents(s, "TypeLib/" + Q(Upper(libId)));
  RemoveEmptyParents(s, "TypeLib");
  return Written(s);
}

HRESULT CRegistrationStore::RegisterClass(const ClassRegistration& reg) {
  if (reg.clsid.empty() || reg.modulePath.empty()) return E_INVALIDARG;
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.beginGroup(ClassKey(reg.clsid));
  s.setValue("TypeName", Q(reg.typeName));
  s.setValue("InprocServer", Q(reg.modulePath));
  s.setValue("ThreadingModel", Q(reg.threadingModel));
  // Removing the old value keeps a class registered again without a ProgID from still reporting
  // its former one.
  if (reg.progId.empty()) s.remove("ProgID"); else s.setValue("ProgID", Q(reg.progId));
  s.setValue("Control", reg.control ? 1 : 0);
  if (reg.control) {
    s.setValue("ToolboxBitmap", reg.toolboxBitmap);
    s.setValue("MiscStatus", static_cast<qulonglong>(reg.miscStatus));
  }
  if (!reg.typeLib.empty()) s.setValue("TypeLib", Q(Upper(reg.typeLib)));
  if (!reg.version.empty()) s.setValue("Version", Q(reg.version));
  s.endGroup();
  if (!reg.progId.empty()) {
    s.beginGroup(ProgIdKey(reg.progId));
    s.setValue("Name", Q(reg.progId));
    // This back link is what ClsidFromProgId returns and what UnregisterClass compares before it
    // removes a ProgID.
    s.setValue("CLSID", Q(Upper(reg.clsid)));
    s.endGroup();
  }
  return Written(s);
}

HRESULT CRegistrationStore::UnregisterClass(const CLSID& clsid, const std::string& progId) {
  QSettings s(Q(m_path), QSettings::IniFormat);
  // Read before the class key is removed, because the name is stored inside it. The caller may
  // pass no ProgID or a different one, so both are tried.
  std::string ownProgId = S(s.value(ClassKey(clsid) + "/ProgID"));
  s.remove(ClassKey(clsid));
  for (const std::string& p : {progId, ownProgId}) {
    if (p.empty()) continue;
    // Another class may have taken over the ProgID; the entry then holds that class's id and has
    // to stay.
    if (SameNameNoCase(S(s.value(ProgIdKey(p) + "/CLSID")), clsid)) s.remove(ProgIdKey(p));
  }
  RemoveEmptyParents(s, "CLSID");
  RemoveEmptyParents(s, "ProgID");
  return Written(s);
}

HRESULT CRegistrationStore::RegisterCategory(const std::string& catid, const std::string& description) {
  if (catid.empty()) return E_INVALIDARG;
  QSettings s(Q(m_path), QSettings::IniFormat);
  // Decoding comes before the cut, so the limit counts UTF-16 units and not bytes.
  QString text = QString::fromUtf8(description.c_str()).left(kMaxCategoryDescription);
  s.setValue(CategoryKey(catid) + "/409", text);
  return Written(s);
}

HRESULT CRegistrationStore::AddClassToCategory(const CLSID& clsid, const std::string& catid) {
  QSettings s(Q(m_path), QSettings::IniFormat);
  // The description key doubles as the sign that the category exists.
  if (!s.contains(CategoryKey(catid) + "/409")) return E_INVALIDARG;
  s.setValue(ClassKey(clsid) + "/" + kImplemented + "/" + Q(Upper(catid)), 1);
  return Written(s);
}

HRESULT CRegistrationStore::RemoveClassFromCategory(const CLSID& clsid, const std::string& catid) {
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.remove(ClassKey(clsid) + "/" + kImplemented + "/" + Q(Upper(catid)));
  // This class's membership is already gone, so the scan finds only other classes that still need
  // the category.
  bool used = false;
  s.beginGroup("CLSID");
  for (const QString& cls : s.childGroups())
    if (s.contains(cls + "/" + kImplemented + "/" + Q(Upper(catid)))) used = true;
  s.endGroup();
  if (!used) s.remove(CategoryKey(catid));
  RemoveEmptyParents(s, "Category");
  return Written(s);
}

std::optional<ClassRecord> CRegistrationStore::FindClass(const CLSID& clsid) const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.beginGroup(ClassKey(clsid));
  if (s.allKeys().isEmpty()) return std::nullopt;
  ClassRecord r;
  r.clsid = Upper(clsid);
  r.typeName = S(s.value("TypeName"));
  r.progId = S(s.value("ProgID"));
  r.modulePath = S(s.value("InprocServer"));
  r.threadingModel = S(s.value("ThreadingModel"));
  // Numbers may come back from the INI file as text; the conversions parse it and give 0 for a
  // missing key.
  r.control = s.value("Control").toInt() != 0;
  r.toolboxBitmap = s.value("ToolboxBitmap").toInt();
  r.miscStatus = static_cast<DWORD>(s.value("MiscStatus").toULongLong());
  r.typeLib = S(s.value("TypeLib"));
  r.version = S(s.value("Version"));
  s.beginGroup(kImplemented);
  // The category ids are the key names themselves, upper-case as AddClassToCategory wrote them.
  for (const QString& cat : s.childKeys()) r.categories.push_back(cat.toStdString());
  s.endGroup();
  return r;
}

std::optional<CLSID> CRegistrationStore::ClsidFromProgId(const std::string& progId) const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  QVariant v = s.value(ProgIdKey(progId) + "/CLSID");
  if (!v.isValid()) return std::nullopt;
  return S(v);
}

std::vector<ClassRecord> CRegistrationStore::Classes() const {
  QStringList ids;
  {
    QSettings s(Q(m_path), QSettings::IniFormat);
    s.beginGroup("CLSID");
    ids = s.childGroups();
  }
  std::vector<ClassRecord> out;
  for (const QString& id : ids)
    if (auto r = FindClass(id.toStdString())) out.push_back(*r);
  return out;
}

std::optional<TypeLibRecord> CRegistrationStore::FindTypeLib(const std::string& libId,
                                                             const std::string& version) const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  s.beginGroup(TypeLibKey(libId, version));
  if (s.allKeys().isEmpty()) return std::nullopt;
  return TypeLibRecord{Upper(libId), version, S(s.value("Name")), S(s.value("HelpString")),
                       S(s.value("HelpFile")), S(s.value("Module"))};
}

std::optional<std::string> CRegistrationStore::CategoryDescription(const std::string& catid) const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  QVariant v = s.value(CategoryKey(catid) + "/409");
  if (!v.isValid()) return std::nullopt;
  return v.toString().toStdString();
}

bool CRegistrationStore::ImplementsCategory(const CLSID& clsid, const std::string& catid) const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  return s.contains(ClassKey(clsid) + "/" + kImplemented + "/" + Q(Upper(catid)));
}

bool CRegistrationStore::IsEmpty() const {
  QSettings s(Q(m_path), QSettings::IniFormat);
  return s.allKeys().isEmpty();
}
