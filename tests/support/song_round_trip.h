#pragma once
// Saves a song, reads the bytes into a second document and saves that: a song that reads
// back as it was saved gives the same bytes twice.
#include <gtest/gtest.h>

#include <cstddef>

#include "model/document.h"
#include "platform/core/archive.h"

inline void ExpectSavedSongReadsBackAsSaved(CQVX20Doc& song) {
  CArchive first;
  song.Serialize(first);
  CQVX20Doc again;
  {
    CArchive back(first.GetBuffer());
    again.Serialize(back);
  }
  CArchive second;
  again.Serialize(second);
  const auto& a = first.GetBuffer();
  const auto& b = second.GetBuffer();
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  EXPECT_EQ(a.size(), b.size());
  EXPECT_EQ(at, a.size()) << "first difference at " << at;
}
