// Truncated and random bytes into every reader of bars, events, stems and symbols: each
// read either succeeds or ends with the archive's exception.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "model/bar_info.h"
#include "model/event.h"
#include "model/note.h"
#include "model/symbols/symbol_list.h"
#include "model/theory/tab_stem.h"
#include "platform/core/archive.h"

namespace {
using Reader = std::function<void(CArchive&)>;

// Each reader builds its object afresh, so nothing carries over between inputs. Several go on to
// use what was read, because a damaged value may pass the read and only fail in later arithmetic.
const std::vector<std::pair<const char*, Reader>>& Readers() {
  static const std::vector<std::pair<const char*, Reader>> readers = {
      {"bar", [](CArchive& ar) { CBarInfo2 b; b.Read(ar); b.GetTickScale(); b.FormatPosition(ar.GetPosition() * 7u); }},
      {"old bar", [](CArchive& ar) { CBarInfo2 b; b.ReadOld(ar); b.TickToX(1 << 30, TRUE); }},
      {"event", [](CArchive& ar) {
         // Writing the event out again checks that whatever the read let through can also be
         // saved.
         CEvent2 e;
         e.Read(ar);
         CArchive out;
         e.Write(out);
       }},
      {"older event", [](CArchive& ar) {
         CEvent2 e;
         e.ImportOld(ar);
         CArchive out;
         e.Write(out);
       }},
      {"stem", [](CArchive& ar) { CTabStem s; s.Read(ar); }},
      {"symbol list", [](CArchive& ar) {
         // Declared before the list, so it outlives the symbols that are given it as owner.
         CBarInfo2 owner;
         CSymbolList list;
         list.Read(ar, ar.ReadU8(), &owner, nullptr);
         for (const auto& s : list) s->GetRect(TRUE);
       }},
  };
  return readers;
}

// Only CArchiveException is an accepted failure; an exception of another type escapes and fails
// the test.
void ReadSafely(const char* name, const Reader& read, std::vector<std::uint8_t> bytes) {
  CArchive ar(std::move(bytes));
  try {
    read(ar);
  } catch (const CArchiveException&) {
  }
  SUCCEED() << name;
}

std::vector<std::uint8_t> SampleBar() {
  CBarInfo2 bar;
  bar.SetTimeSignature(7, 8);
  bar.SetText("x");
  bar.AddSymbol(CreateSymbolByType(20));
  CArchive out;
  bar.Write(out);
  return out.GetBuffer();
}
}  // namespace

TEST(ModelCoreFuzz, TruncatedRecords) {
  const auto bar = SampleBar();
  // The bar's bytes also go to the readers of other records, as foreign data. The lengths run from
  // no bytes to the complete record.
  for (const auto& [name, read] : Readers())
    for (std::size_t n = 0; n <= bar.size(); ++n)
      ReadSafely(name, read, std::vector<std::uint8_t>(bar.begin(), bar.begin() + static_cast<std::ptrdiff_t>(n)));
}

TEST(ModelCoreFuzz, EventWithNotesAndBitFlips) {
  // An event of two notes, each bit flipped in turn.
  CEvent2 e;
  CNote2 a(1), b(4);
  e.AddNote(a);
  e.AddNote(b);
  e.AddSymbol(CreateSymbolByType(20));
  CArchive out;
  // Without this check a failed write could leave no bytes, and the loops below would pass without
  // testing anything.
  ASSERT_EQ(e.Write(out), 1);
  const auto bytes = out.GetBuffer();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      // A fresh copy for each flip, so exactly one bit differs from the written event.
      auto damaged = bytes;
      damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ (1 << bit));
      for (const auto& [name, read] : Readers()) ReadSafely(name, read, damaged);
    }
}

TEST(ModelCoreFuzz, RandomBytes) {
  std::mt19937 rng(20261218);
  // Drawn as int because the standard distribution is not defined for 8-bit types. Both bounds are
  // included, so empty input occurs too.
  std::uniform_int_distribution<int> byte(0, 255), length(0, 300);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(rng)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
    for (const auto& [name, read] : Readers()) ReadSafely(name, read, bytes);
  }
}
