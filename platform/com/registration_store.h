#pragma once
// The registration store: which module file serves which class id and ProgID, with the
// classes' registration data, type libraries and component categories. One INI file under
// the user's data folder ("Veskar Music/QVX20/classes.ini"); QVX20_CLASS_STORE names
// another file (tests use it). Every call reads and writes the file at once, so a module's
// registration is seen by hosts in other processes.
#include <optional>
#include <string>
#include <vector>

#include "platform/com/com_types.h"

struct ClassRegistration {
  CLSID clsid;
  std::string typeName;
  std::string progId;          // empty: none (property pages)
  std::string modulePath;
  std::string threadingModel = "Apartment";
  bool control = false;
  int toolboxBitmap = 0;
  DWORD miscStatus = 0;
  std::string typeLib;         // library id, empty: none
  std::string version;         // "1.0"
};

struct ClassRecord : ClassRegistration {
  std::vector<std::string> categories;  // the categories the class implements
};

struct TypeLibRecord {
  std::string libId;
  std::string version;
  std::string name;
  std::string helpString;
  std::string helpFile;
  std::string modulePath;
};

class CRegistrationStore {
public:
  // The store the programs use.
  static std::string DefaultPath();
  explicit CRegistrationStore(std::string path = DefaultPath());

  const std::string& Path() const { return m_path; }

  HRESULT RegisterTypeLib(const TypeLibRecord& lib);
  HRESULT UnregisterTypeLib(const std::string& libId, const std::string& version);
  // Writes the class key and, with a ProgID, the ProgID's key; registering again rewrites.
  HRESULT RegisterClass(const ClassRegistration& reg);
  // Removes the class key with its category memberships, and the ProgID when it names this
  // class; S_OK also when nothing was registered.
  HRESULT UnregisterClass(const CLSID& clsid, const std::string& progId = {});
  // The description is cut at 127 characters.
  HRESULT RegisterCategory(const std::string& catid, const std::string& description);
  HRESULT AddClassToCategory(const CLSID& clsid, const std::string& catid);
  // Also drops the category's description once no class implements it.
  HRESULT RemoveClassFromCategory(const CLSID& clsid, const std::string& catid);

  // Queries of hosts.
  std::optional<ClassRecord> FindClass(const CLSID& clsid) const;
  std::optional<CLSID> ClsidFromProgId(const std::string& progId) const;
  std::vector<ClassRecord> Classes() const;
  std::optional<TypeLibRecord> FindTypeLib(const std::string& libId, const std::string& version) const;
  std::optional<std::string> CategoryDescription(const std::string& catid) const;
  bool ImplementsCategory(const CLSID& clsid, const std::string& catid) const;
  // Nothing at all is registered.
  bool IsEmpty() const;

  static constexpr int kMaxCategoryDescription = 127;

private:
  std::string m_path;
};
