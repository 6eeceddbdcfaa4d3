#pragma once
// A chord library: title, creator, description, the tuning its chords are drawn in, and
// the chords in file order. Files (".clb") come in two forms: version 2, which starts with
// a fixed header and is the only one written, and the older headerless form of 50-byte
// records, read only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/chord.h"
#include "model/theory/tuning.h"
#include "platform/core/bytestring.h"

class CArchive;
class CQVX20Doc;

// The version-2 header (79 characters) as this program writes it.
extern const CString gChordLibraryHeader;

class CChordLibrary {
public:
  static constexpr const char* kStandardName = "QvxStandard.clb";
  static constexpr std::size_t kOldRecordSize = CQVXChord::kFixedRecordSize;
  static constexpr std::size_t kOldMarkerBytes = 5;
  // The smallest chord record: eight single bytes, a 4-byte value, an empty name, 4 bytes.
  static constexpr std::size_t kMinChordRecord = 17;

  enum class ReadResult {
    Read,          // the library now holds the file's chords
    CannotOpen,    // "The file could not be loaded."
    DamagedV2,     // "The file could not be opened"
    DamagedOld,    // "The library could not be opened."
    NotALibrary,   // neither form; reported as a damaged old library
  };
  enum class SaveResult { Saved, Refused, Failed };

  // The message a failed read shows ("" for Read).
  static const char* ReadMessage(ReadResult result);
  // True for a path whose last 15 characters, lower-cased, name the standard library;
  // a shorter path is compared whole.
  static bool IsStandardLibraryPath(std::string_view path);
  // True for a version-2 header: the fixed texts around any 21-character web address.
  static bool IsLibraryHeader(std::string_view text);

  // Reads a file's bytes. replace empties the chords first (Open), else they are kept and
  // the file's are added after them (Append). Nothing changes unless the whole file reads;
  // a version-2 file also brings its title, creator, description and tuning. The changed
  // flag is cleared by every successful read.
  ReadResult Read(const std::vector<std::uint8_t>& bytes, bool replace);
  // Reads the file at path (opened for reading only).
  ReadResult ReadLibraryFile(const std::string& path, bool replace);
  // The older form from an archive at the file's start: the first record is a marker.
  // Throws the archive's exception, leaving the library as it was, on a bad record.
  void ReadOldLibrary(CArchive& ar, bool replace);

  // The version-2 bytes, chords in library order.
  std::vector<std::uint8_t> Write() const;
  // Refuses the standard library; writes a temporary file beside path and renames it
  // over path, so a failed save leaves the old file. Saved clears the changed flag.
  SaveResult SaveLibrary(const std::string& path);

  // Title, creator, description and chords; the tuning and the changed flag stay.
  void Clear();

  bool IsModified() const { return m_changed; }
  void SetModified(bool changed = true) { m_changed = changed; }

  int GetChordCount() const { return static_cast<int>(m_chords.size()); }
  CQVXChord* GetChord(int i) const;
  // Index of a chord of this library, -1 when it is not one.
  int IndexOf(const CQVXChord* chord) const;
  void AddChord(std::unique_ptr<CQVXChord> chord);
  // Removes and deletes the chord; false when it is not one of the library's.
  bool RemoveChord(const CQVXChord* chord);
  // Given to every chord read and added, for its tuning look-ups.
  void SetDocument(CQVX20Doc* doc);
  CQVX20Doc* GetDocument() const { return m_pDocument; }

  CString m_title;
  CString m_creator;
  CString m_description;
  CQVXTuning m_tuning;

private:
  // Throws bad data for a chord the library tuning cannot show.
  void CheckChord(const CArchive& ar, const CQVXChord& chord, const CQVXTuning& tuning) const;

  std::vector<std::unique_ptr<CQVXChord>> m_chords;  // stable: the grid points at them
  bool m_changed = false;
  CQVX20Doc* m_pDocument = nullptr;  // not owned
};
