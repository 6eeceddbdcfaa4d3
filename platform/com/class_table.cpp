/*
 * Finds class entries by a linear scan in table order, so the first match wins.
 */
#include "platform/com/class_table.h"

const CComClassEntry* FindClassEntry(const CComClassTable& table, std::string_view clsid) {
  for (std::size_t i = 0; i < table.count; ++i)
    if (SameNameNoCase(table.entries[i].clsid, clsid)) return &table.entries[i];
  return nullptr;
}

const CComClassEntry* FindClassEntryByProgId(const CComClassTable& table, std::string_view progId) {
  // Entries without a ProgID are skipped, so an empty progId finds nothing.
  for (std::size_t i = 0; i < table.count; ++i)
    if (*table.entries[i].progId && SameNameNoCase(table.entries[i].progId, progId)) return &table.entries[i];
  return nullptr;
}
