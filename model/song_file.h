#pragma once
// The song file's framing: the banner and magic of the current form, the older
// single-track form's signature, and the song state a file is read into before the
// document takes it over.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "model/bar_info.h"
#include "model/midi_file_event.h"
#include "model/pages/page.h"
#include "model/pages/stave.h"
#include "model/repeat.h"
#include "model/symbols/text_symbol.h"
#include "model/tempo_change.h"
#include "model/theory/key_signature.h"
#include "model/track_base.h"
#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"

// Our own web host, as every file this program writes carries it.
inline constexpr std::string_view kFileBannerHost = "www.qvx20.test";
inline constexpr std::string_view kFileBannerText =
    "Sorvellianthrax File v2.0. \nThis is a binary file that can be read using Sorvellianthrax v2.0 or later.\n "
    "Viewers and editors are available at ";
// The banner string that starts every file written: text and host, 156 characters.
extern const CString gFileBanner;
// The files of the raw-magic form start with the banner's first 25 characters.
inline constexpr std::string_view kFileMagic = kFileBannerText.substr(0, 25);
// Older single-track files: "E" then this at bytes 1-9 of a 44-byte header.
inline constexpr char kOldFormFirstByte = 'E';
inline constexpr std::string_view kOldFormSignature = "10:Veskar";
inline constexpr std::size_t kOldFormHeaderSize = 44;
inline constexpr std::int16_t kOldFormCheckValue = 1995;
static_assert(kFileBannerText.size() == 142 && kFileBannerHost.size() == 14);

// Typed tempi lie in this range; tempi read from files are held to it.
inline constexpr float kMinTempo = 1.0f;
inline constexpr float kMaxTempo = 500.0f;

// A song file that cannot be taken: unknown form, damaged body. Already reported when
// reported is set (the older form's own message).
class CSongFileError : public std::runtime_error {
public:
  CSongFileError(const char* what, bool reported) : std::runtime_error(what), m_reported(reported) {}
  bool IsReported() const { return m_reported; }

private:
  bool m_reported;
};

class CQVX20Doc;

// Everything a song file gives the document. Its objects already name the document that
// will hold them; nothing of the document changes until the whole file has been read.
struct SongFileState {
  CString creator, info, description;
  std::uint8_t program = 27;
  float speedPreset[2] = {0.5f, 1.5f};
  std::uint8_t reservedA = 0, reservedB = 0, reservedC = 0, reservedD = 0;
  std::uint8_t metronomeMode = 0;
  std::uint8_t loopPlay = 0;
  std::uint16_t printScale = 100;
  float tempo = 100.0f;
  CSize pageSize;
  CRect margins;
  std::unique_ptr<CQVXText> author, notes, title;
  std::vector<std::unique_ptr<CBarInfo2>> bars;
  std::vector<std::unique_ptr<CTrackBase>> tracks;
  std::vector<std::unique_ptr<CKeySignature>> keySignatures;
  std::deque<CQVXStave> staves;
  std::deque<CQVXPage> pages;
  std::vector<CTempoChange> tempoChanges;
  std::vector<std::unique_ptr<CQVXRepeat>> loops;
  std::vector<CMidiFileEvent> midiEvents;
  // The older form names the document after its title until the file name replaces it.
  CString documentTitle;
};
