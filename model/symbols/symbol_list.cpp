/*
 * Owns symbols in drawing order, the last one in front, and gives each its owner when it enters
 * the list. Copying and reading both build symbols through CreateSymbolByType. Write stores no
 * count, so the caller must save one to hand to Read.
 */
#include "model/symbols/symbol_list.h"

#include <algorithm>

#include "platform/core/archive.h"

CQVXSymbol* CSymbolList::Add(std::unique_ptr<CQVXSymbol> s, CObject* owner) {
  if (!s) return nullptr;
  s->SetOwner(owner);
  m_items.push_back(std::move(s));
  // Stays valid when the vector grows, since only the unique_ptrs move.
  return m_items.back().get();
}

std::unique_ptr<CQVXSymbol> CSymbolList::Remove(CQVXSymbol* s) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [s](const auto& p) { return p.get() == s; });
  if (it == m_items.end()) return nullptr;
  std::unique_ptr<CQVXSymbol> out = std::move(*it);
  m_items.erase(it);
  // The symbol still carries its old owner pointer.
  return out;
}

bool CSymbolList::Reorder(CQVXSymbol* s, bool toFront) {
  std::unique_ptr<CQVXSymbol> p = Remove(s);
  if (!p) return false;
  if (toFront)
    m_items.push_back(std::move(p));
  else
    m_items.insert(m_items.begin(), std::move(p));
  return true;
}

CQVXSymbol* CSymbolList::FindType(int type) const {
  for (const auto& p : m_items)
    if (p->GetType() == type) return p.get();
  return nullptr;
}

void CSymbolList::SetOwnerOfAll(CObject* owner) {
  for (const auto& p : m_items) p->SetOwner(owner);
}

void CSymbolList::CopyFrom(const CSymbolList& other, CObject* owner, CQVX20Doc* doc) {
  // Without this, copying a list onto itself would replace its symbols and leave pointers to them
  // dangling.
  if (&other == this) return;
  std::vector<std::unique_ptr<CQVXSymbol>> copies;
  copies.reserve(other.m_items.size());
  for (const auto& src : other.m_items) {
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(src->GetType());
    s->CopyFrom(*src);
    // Must follow CopyFrom, which may bring the source's owner along.
    s->SetOwner(owner);
    if (doc) s->SetDocument(doc);
    copies.push_back(std::move(s));
  }
  m_items = std::move(copies);
}

void CSymbolList::Read(CArchive& ar, std::uint32_t count, CObject* owner, CQVX20Doc* doc) {
  ar.CheckCount(count, 1);  // the shortest record is its type byte
  m_items.reserve(m_items.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(ar.ReadU8());
    // The type byte was taken above to choose the class, so Load starts right after it.
    s->Load(ar);
    s->SetOwner(owner);
    if (doc) s->SetDocument(doc);
    m_items.push_back(std::move(s));
  }
}

void CSymbolList::Write(CArchive& ar) const {
  for (const auto& p : m_items) p->Save(ar);
}
