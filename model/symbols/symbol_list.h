#pragma once
// The symbols an owner holds, in drawing order (later entries lie on top). The owner
// writes the count in its own width; the list reads and writes the records.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/symbol.h"

class CSymbolList {
public:
  CSymbolList() = default;
  CSymbolList(const CSymbolList&) = delete;
  CSymbolList& operator=(const CSymbolList&) = delete;
  CSymbolList(CSymbolList&&) = default;
  CSymbolList& operator=(CSymbolList&&) = default;

  int GetCount() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  CQVXSymbol* GetAt(int i) const { return m_items.at(static_cast<std::size_t>(i)).get(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

  // Gives s this owner and appends it.
  CQVXSymbol* Add(std::unique_ptr<CQVXSymbol> s, CObject* owner);
  // Takes the first entry equal to s out of the list; null when it is not there.
  std::unique_ptr<CQVXSymbol> Remove(CQVXSymbol* s);
  // Moves s to the end (toFront) or to index 0; false when s is not there.
  bool Reorder(CQVXSymbol* s, bool toFront);
  // The first symbol of a type, or null.
  CQVXSymbol* FindType(int type) const;
  void SetOwnerOfAll(CObject* owner);
  void Clear() { m_items.clear(); }

  // Replaces the list with copies of other's symbols for a new owner; doc is passed on
  // when not null.
  void CopyFrom(const CSymbolList& other, CObject* owner, CQVX20Doc* doc);

  // Reads count records (type byte, then the class's own record) into the list. The count
  // is checked against the data that remains.
  void Read(CArchive& ar, std::uint32_t count, CObject* owner, CQVX20Doc* doc);
  // Writes every record in list order (the owner has written the count).
  void Write(CArchive& ar) const;

private:
  std::vector<std::unique_ptr<CQVXSymbol>> m_items;
};
