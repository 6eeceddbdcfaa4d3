/*
 * Holds a list of chords and turns it to and from file bytes. A read tries the version-2 form
 * first and falls back to the headerless one; either way the chords gather in a local list and
 * reach the library only after the last record has passed. They enter through AddChord, which
 * hands them the library's document. Saving works the other way: Write builds all the bytes in
 * memory, then the file is replaced and the changed flag cleared.
 */
#include "model/chord_library.h"

#include <algorithm>
#include <cctype>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/msgbox.h"

namespace {
constexpr std::string_view kHeaderStart = "Sorvellianthrax Chord Library v2.0.  see ";
constexpr std::string_view kHeaderAddress = "www.veskar-music.info";
constexpr std::string_view kHeaderEnd = " for information.";
// These lengths add up to the 79 characters that IsLibraryHeader demands. Changing one of them
// would make version-2 files already on disk fail the header test.
static_assert(kHeaderStart.size() == 41 && kHeaderAddress.size() == 21 && kHeaderEnd.size() == 17);

using Chords = std::vector<std::unique_ptr<CQVXChord>>;
}  // namespace

const CString gChordLibraryHeader = CString(kHeaderStart) + CString(kHeaderAddress) + CString(kHeaderEnd);

// The size test has to come first: for a text shorter than 17 characters the subtraction in the
// last line would wrap around.
bool CChordLibrary::IsLibraryHeader(std::string_view text) {
  // The address between the fixed texts is each writer's own.
  return text.size() == gChordLibraryHeader.size() && text.substr(0, kHeaderStart.size()) == kHeaderStart &&
         text.substr(text.size() - kHeaderEnd.size()) == kHeaderEnd;
}

const char* CChordLibrary::ReadMessage(ReadResult result) {
  switch (result) {
    case ReadResult::Read: return "";
    case ReadResult::CannotOpen: return "The file could not be loaded.";
    case ReadResult::DamagedV2: return "The file could not be opened";
    case ReadResult::DamagedOld:
    case ReadResult::NotALibrary: return "The library could not be opened.";
  }
  return "";
}

bool CChordLibrary::IsStandardLibraryPath(std::string_view path) {
  const std::string_view name = kStandardName;
  // Keeps the last 15 characters of a longer path. No separator is looked for, so both
  // "songs/QVXSTANDARD.CLB" and "MyQvxStandard.clb" match.
  if (path.size() > name.size()) path.remove_prefix(path.size() - name.size());
  if (path.size() != name.size()) return false;
  return std::equal(path.begin(), path.end(), name.begin(), [](char a, char b) {
    // The casts keep characters above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

CQVXChord* CChordLibrary::GetChord(int i) const {
  return i >= 0 && i < GetChordCount() ? m_chords[static_cast<std::size_t>(i)].get() : nullptr;
}

// Compares addresses and never reads through the pointer, so null or another library's chord just
// gives -1.
int CChordLibrary::IndexOf(const CQVXChord* chord) const {
  for (std::size_t i = 0; i < m_chords.size(); ++i)
    if (m_chords[i].get() == chord) return static_cast<int>(i);
  return -1;
}

// The chord must not be null, as it is used before it is stored. The changed flag is left alone
// here and in RemoveChord; a caller making an edit sets it with SetModified.
void CChordLibrary::AddChord(std::unique_ptr<CQVXChord> chord) {
  chord->SetOwnerDocument(m_pDocument);
  m_chords.push_back(std::move(chord));
}

bool CChordLibrary::RemoveChord(const CQVXChord* chord) {
  const int i = IndexOf(chord);
  if (i < 0) return false;
  // Destroys the chord, so the caller's pointer dangles from here on, and later chords move down
  // one index.
  m_chords.erase(m_chords.begin() + i);
  return true;
}

void CChordLibrary::SetDocument(CQVX20Doc* doc) {
  m_pDocument = doc;
  for (auto& c : m_chords) c->SetOwnerDocument(doc);
}

void CChordLibrary::Clear() {
  m_title.Empty();
  m_creator.Empty();
  m_description.Empty();
  m_chords.clear();
}

void CChordLibrary::CheckChord(const CArchive& ar, const CQVXChord& chord, const CQVXTuning& tuning) const {
  // The diagram has six strings and draws each against the library tuning's open notes.
  const int n = static_cast<int>(chord.GetStrings().size());
  if (n > CQVXChord::kStringCount || n > tuning.GetStringCount()) ar.ThrowBadData("chord with more strings than the tuning");
}

void CChordLibrary::ReadOldLibrary(CArchive& ar, bool replace) {
  // Whole records only: 120 bytes give 2 records, the marker and one chord, and the last 20 bytes
  // are ignored.
  const std::size_t records = ar.BytesRemaining() / kOldRecordSize;
  Chords read;
  for (std::size_t i = 0; i < records; ++i) {
    auto chord = std::make_unique<CQVXChord>();
    // The marker is read like any record, because that moves the archive on to the first real
    // chord.
    chord->ReadFixedRecord(ar);
    // The first record only marks the form.
    if (i == 0) continue;
    // This form brings no tuning of its own, so the chords are checked against the one the library
    // already has.
    CheckChord(ar, *chord, m_tuning);
    read.push_back(std::move(chord));
  }
  if (replace) m_chords.clear();
  for (auto& c : read) AddChord(std::move(c));
  m_changed = false;
}

CChordLibrary::ReadResult CChordLibrary::Read(const std::vector<std::uint8_t>& bytes, bool replace) {
  bool version2 = false;
  {
    CArchive ar(bytes);
    try {
      // The opening bytes of an older file need not form a string; an exception here only means
      // that the file is not version 2.
      version2 = IsLibraryHeader(ar.ReadString());
    } catch (const CArchiveException&) {
    }
    if (version2) {
      try {
        CString title = ar.ReadString();
        CString creator = ar.ReadString();
        CString description = ar.ReadString();
        CQVXTuning tuning;
        tuning.Read(ar);
        const std::uint32_t count = ar.ReadU32();
        // Must stay ahead of reserve: the count comes from the file, and an exception thrown by
        // reserve itself would not be caught by the handler below.
        ar.CheckCount(count, kMinChordRecord);
        Chords read;
        read.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          auto chord = std::make_unique<CQVXChord>();
          chord->ReadLibraryRecord(ar);
          // Uses the tuning just read from the file, not m_tuning, which is still the old one at
          // this point.
          CheckChord(ar, *chord, tuning);
          read.push_back(std::move(chord));
        }
        // From here on nothing more is read from the archive, so the library's own fields may now
        // be overwritten.
        m_title = std::move(title);
        m_creator = std::move(creator);
        m_description = std::move(description);
        m_tuning = tuning;
        if (replace) m_chords.clear();
        for (auto& c : read) AddChord(std::move(c));
        m_changed = false;
        return ReadResult::Read;
      } catch (const CArchiveException&) {
        return ReadResult::DamagedV2;
      }
    }
  }
  // The size test also keeps begin() + kOldMarkerBytes inside the vector.
  if (bytes.size() < kOldMarkerBytes ||
      !std::all_of(bytes.begin(), bytes.begin() + kOldMarkerBytes, [](std::uint8_t b) { return b == 0; }))
    return ReadResult::NotALibrary;
  try {
    // A fresh archive starts again at byte 0, since the header attempt above has moved the first
    // one on.
    CArchive ar(bytes);
    ReadOldLibrary(ar, replace);
    return ReadResult::Read;
  } catch (const CArchiveException&) {
    return ReadResult::DamagedOld;
  }
}

CChordLibrary::ReadResult CChordLibrary::ReadLibraryFile(const std::string& path, bool replace) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const CFileException&) {
    return ReadResult::CannotOpen;
  }
  return Read(bytes, replace);
}

std::vector<std::uint8_t> CChordLibrary::Write() const {
  CArchive ar;
  // Read takes the fields in exactly this order, so a change here needs the same change there.
  ar.WriteString(gChordLibraryHeader);
  ar.WriteString(m_title);
  ar.WriteString(m_creator);
  ar.WriteString(m_description);
  m_tuning.Write(ar);
  ar.WriteU32(static_cast<std::uint32_t>(m_chords.size()));
  for (const auto& c : m_chords) c->WriteLibraryRecord(ar);
  return ar.TakeBuffer();
}

CChordLibrary::SaveResult CChordLibrary::SaveLibrary(const std::string& path) {
  if (IsStandardLibraryPath(path)) {
    AfxMessageBox("You cannot make changes to the standard chord library.", MB_ICONEXCLAMATION);
    return SaveResult::Refused;
  }
  try {
    // Write has finished before SafeSaveFile is entered. If the save fails, the changed flag keeps
    // its value.
    SafeSaveFile(path, Write());
  } catch (const CFileException&) {
    AfxMessageBox("The library could not be saved.", MB_ICONEXCLAMATION);
    return SaveResult::Failed;
  }
  m_changed = false;
  return SaveResult::Saved;
}
