// The song file: the current form (banner and body), the raw-magic form and the older
// single-track form. A file is read into a song state first; the document takes it over
// only when the whole file has been read.
#include "model/song_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/chord.h"
#include "model/document.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"

const CString gFileBanner{std::string(kFileBannerText) + std::string(kFileBannerHost)};

namespace {
// The smallest records of each list, so that a count is checked against the bytes left.
constexpr std::size_t kMinBarRecord = 38;
constexpr std::size_t kMinTrackRecord = 90;
constexpr std::size_t kMinLoopRecord = 36;
constexpr std::size_t kTempoRecord = 8;
constexpr std::size_t kMidiEventRecord = 17;
constexpr std::size_t kOldLoopMinRecord = 14;
constexpr std::size_t kOldEventMinRecord = 2;
constexpr std::size_t kOldChordRecord = CQVXChord::kFixedRecordSize;
constexpr int kChordSpacing = 1440;  // an inch between the imported chords
constexpr int kChordPageStaves = 5;
// The bar/event index keeps six bits of track number.
constexpr int kMaxFileTracks = 64;
constexpr int kReservedTail = 16;

float RepairTempo(float t) {
  if (std::isnan(t)) return CQVX20Doc::kDefaultTempo;
  return std::clamp(t, kMinTempo, kMaxTempo);
}

std::int32_t ReadListCount(CArchive& ar, std::size_t minRecord, const char* what) {
  const std::int32_t n = ar.ReadI32();
  if (n < 0) ar.ThrowBadData(what);
  ar.CheckCount(static_cast<std::uint64_t>(n), minRecord);
  return n;
}

void Skip(CArchive& ar, std::size_t n) { ar.ReadBytes(n); }

// A copy of one of the document's heading texts, to read a file's version into.
std::unique_ptr<CQVXText> HeadingCopy(const CQVXText* from, CQVX20Doc* doc) {
  auto t = std::make_unique<CQVXText>();
  if (from) t->CopyFrom(*from);
  t->SetDocument(doc);
  t->SetOwner(doc);
  return t;
}

std::unique_ptr<CTabTrack> NewTrack(CQVX20Doc* doc, int index) {
  auto t = std::make_unique<CTabTrack>();
  t->Init(doc);
  t->SetHost(doc);
  t->SetIndex(index);
  return t;
}

std::unique_ptr<CQVXRepeat> DefaultLoop(CQVX20Doc* doc) {
  auto loop = std::make_unique<CQVXRepeat>(doc);
  loop->SetTitle(CQVX20Doc::kDefaultLoopTitle);
  loop->SetDescription(CQVX20Doc::kDefaultLoopDescription);
  return loop;
}

SongFileState NewState(CQVX20Doc* doc) {
  SongFileState st;
  st.pageSize = CQVX20Doc::kPageSize;
  st.margins = CQVX20Doc::kMargins;
  st.author = HeadingCopy(doc->GetAuthorText(), doc);
  st.notes = HeadingCopy(doc->GetPerformanceNotesText(), doc);
  st.title = HeadingCopy(doc->GetTitleText(), doc);
  return st;
}

// What every song needs, whatever the file held: a bar, a track, and a key signature at
// bar 0 with the others in bar order.
void CompleteState(SongFileState& st, CQVX20Doc* doc) {
  if (st.bars.empty()) {
    auto bar = std::make_unique<CBarInfo2>();
    bar->SetDocument(doc);
    bar->SetContext(doc);
    bar->SetTimeSignature(4, 4);
    st.bars.push_back(std::move(bar));
  }
  // Bars follow one another: one that would start inside or before the bar ahead of it (a
  // damaged start) starts where that one ends, so that filling rests finds each bar's
  // events as the program's own songs have them. Bars moved so stay where their end is
  // still an int tick.
  constexpr std::uint32_t kLatestFollowingStart = std::numeric_limits<std::int32_t>::max() - 0xFFFFu;
  for (std::size_t i = 1; i < st.bars.size(); ++i) {
    const std::uint32_t end = std::min(st.bars[i - 1]->GetEndTick(), kLatestFollowingStart);
    if (st.bars[i]->GetStartTick() < end) st.bars[i]->SetStartTick(end);
  }
  if (st.tracks.empty()) st.tracks.push_back(NewTrack(doc, 0));
  std::stable_sort(st.keySignatures.begin(), st.keySignatures.end(),
                   [](const auto& a, const auto& b) { return a->GetStartBar() < b->GetStartBar(); });
  const bool atZero = std::any_of(st.keySignatures.begin(), st.keySignatures.end(),
                                  [](const auto& k) { return k->GetStartBar() == 0; });
  if (!atZero) {
    auto it = std::find_if(st.keySignatures.begin(), st.keySignatures.end(),
                           [](const auto& k) { return k->GetStartBar() > 0; });
    st.keySignatures.insert(it, std::make_unique<CKeySignature>());
  }
  if (st.loops.empty()) st.loops.push_back(DefaultLoop(doc));
}

void ReadCurrentBody(CArchive& ar, SongFileState& st, CQVX20Doc* doc) {
  ar.ReadI32();
  ar.ReadI32();
  Skip(ar, 16);
  st.metronomeMode = ar.ReadU8();
  st.tempo = RepairTempo(ar.ReadFloat());
  st.speedPreset[0] = ar.ReadFloat();
  st.speedPreset[1] = ar.ReadFloat();
  st.reservedB = ar.ReadU8();
  st.reservedA = ar.ReadU8();
  ar.ReadU8();  // loop play: a loaded song never starts in it
  st.loopPlay = 0;
  st.program = ar.ReadU8();
  st.reservedD = ar.ReadU8();
  st.reservedC = ar.ReadU8();
  st.creator = ar.ReadString();
  st.info = ar.ReadString();
  st.description = ar.ReadString();
  // Page size and margins within what a page can hold, so that layout sums stay in range.
  st.pageSize.cx = BoundReadCoordinate(ar.ReadI32());
  st.pageSize.cy = BoundReadCoordinate(ar.ReadI32());
  st.margins.left = BoundReadCoordinate(ar.ReadI32());
  st.margins.top = BoundReadCoordinate(ar.ReadI32());
  st.margins.right = BoundReadCoordinate(ar.ReadI32());
  st.margins.bottom = BoundReadCoordinate(ar.ReadI32());
  st.printScale = ar.ReadU16();
  for (CQVXText* t : {st.author.get(), st.notes.get(), st.title.get()}) {
    ar.ReadU8();  // the type byte: always a text
    if (!t->Load(ar)) ar.ThrowBadData("heading text");
  }

  const std::uint32_t bars = ar.ReadU32();
  ar.CheckCount(bars, kMinBarRecord);
  st.bars.reserve(bars);
  for (std::uint32_t i = 0; i < bars; ++i) {
    auto bar = std::make_unique<CBarInfo2>();
    bar->SetDocument(doc);
    bar->SetContext(doc);
    bar->Read(ar);
    bar->SetIndex(static_cast<int>(i));
    st.bars.push_back(std::move(bar));
  }

  const std::int16_t tracks = ar.ReadI16();
  if (tracks < 0 || tracks > kMaxFileTracks) ar.ThrowBadData("track count");
  ar.CheckCount(static_cast<std::uint64_t>(tracks), kMinTrackRecord);
  for (int i = 0; i < tracks; ++i) {
    auto t = NewTrack(doc, i);
    if (!t->Read(ar)) ar.ThrowBadData("track");
    st.tracks.push_back(std::move(t));
  }

  const std::uint16_t keys = ar.ReadU16();
  ar.CheckCount(keys, CKeySignature::kRecordSize);
  for (int i = 0; i < keys; ++i) {
    auto k = std::make_unique<CKeySignature>();
    k->Read(ar);
    st.keySignatures.push_back(std::move(k));
  }

  const std::int32_t staves = ReadListCount(ar, CQVXStave::kRecordSize, "stave count");
  for (std::int32_t i = 0; i < staves; ++i) {
    CQVXStave& s = st.staves.emplace_back();
    s.SetDocument(doc);
    if (!s.Load(ar)) ar.ThrowBadData("stave");
  }
  const std::int32_t pages = ReadListCount(ar, CQVXPage::kMinRecordSize, "page count");
  for (std::int32_t i = 0; i < pages; ++i) {
    CQVXPage& p = st.pages.emplace_back();
    p.SetDocument(doc);
    if (!p.Load(ar)) ar.ThrowBadData("page");
  }

  const std::int32_t tempi = ReadListCount(ar, kTempoRecord, "tempo change count");
  for (std::int32_t i = 0; i < tempi; ++i) {
    CTempoChange c;
    c.SetDocument(doc);
    c.Read(ar);
    // A factor of 0 would stop the clock: such a change keeps the song's tempo.
    if (!(c.GetFactor() > 0.0f) || !std::isfinite(c.GetFactor())) c.SetFactor(1.0f);
    st.tempoChanges.push_back(c);
  }

  std::int32_t loops = ar.ReadI32();
  if (loops < 0) ar.ThrowBadData("loop count");
  if (loops == 0) loops = 1;
  ar.CheckCount(static_cast<std::uint64_t>(loops - 1), kMinLoopRecord);
  st.loops.push_back(DefaultLoop(doc));
  for (std::int32_t i = 1; i < loops; ++i) {
    auto loop = std::make_unique<CQVXRepeat>(doc);
    loop->Read(ar);
    st.loops.push_back(std::move(loop));
  }

  const std::int32_t events = ReadListCount(ar, kMidiEventRecord, "attached MIDI event count");
  st.midiEvents.resize(static_cast<std::size_t>(events));
  for (CMidiFileEvent& e : st.midiEvents) e.Serialize(ar);
  // The reserved words at the end are not read.
}

// False when the check value is wrong.
bool ReadOlderBody(CArchive& ar, SongFileState& st, CQVX20Doc* doc) {
  auto track = NewTrack(doc, 0);
  const std::int16_t events = ar.ReadI16();
  if (events < 0) ar.ThrowBadData("event count");
  // The key's low byte, as a signed number, is the key index; others read as C.
  const int key = static_cast<std::int8_t>(ar.ReadI16() & 0xFF);
  auto signature = std::make_unique<CKeySignature>();
  if (key >= 0 && key < CKeySignature::kKeyCount) signature->SetKey(key, CKeySignature::kMajor);
  st.keySignatures.push_back(std::move(signature));
  st.tempo = RepairTempo(static_cast<float>(ar.ReadI16()));
  st.reservedD = static_cast<std::uint8_t>(ar.ReadI16());
  st.reservedC = static_cast<std::uint8_t>(ar.ReadI16());
  st.metronomeMode = ar.ReadI16() != 0 ? 1 : 0;
  ar.ReadI16();
  st.loopPlay = ar.ReadI16() != 0 ? 1 : 0;
  Skip(ar, 2 + 2 * 2 + 2 * 4 + 2 * 4 + 2 * 2 + 2);
  st.program = static_cast<std::uint8_t>(ar.ReadI16());
  CQVXTuning tuning;
  tuning.ReadOld(ar);
  track->SetTuning(tuning);
  Skip(ar, 3 * 2);
  st.creator = ar.ReadOldString();
  st.info = ar.ReadOldString();
  Skip(ar, 3 * 2);
  const CString title = ar.ReadOldString();
  st.title->SetText(title);
  st.documentTitle = title;
  st.description = ar.ReadOldString();
  Skip(ar, 4 + 2 + 4);
  if (ar.ReadI16() != kOldFormCheckValue) return false;
  Skip(ar, 16 + 2 + 4);
  st.info = ar.ReadOldString();
  st.info = ar.ReadOldString();
  Skip(ar, 4 + 2 + 4 * 2 + 6 * 2);
  st.notes->SetText(ar.ReadOldString());
  st.author->SetText(ar.ReadOldString());
  Skip(ar, 4 + 2 + 12 * 2 + 1 + 9 + 2);

  const std::int16_t lastBar = ar.ReadI16();
  if (lastBar < 0) ar.ThrowBadData("bar count");
  ar.CheckCount(static_cast<std::uint64_t>(lastBar) + 1, CBarInfo2::kOldRecordSize);
  for (int i = 0; i <= lastBar; ++i) {
    auto bar = std::make_unique<CBarInfo2>();
    bar->SetDocument(doc);
    bar->SetContext(doc);
    bar->ReadOld(ar);
    bar->SetIndex(i);
    st.bars.push_back(std::move(bar));
  }

  ar.CheckCount(static_cast<std::uint64_t>(events), kOldEventMinRecord);
  for (int i = 0; i < events; ++i) {
    auto e = std::make_unique<CEvent2>(track.get(), doc);
    e->SetTuning(track->GetTuning());
    e->ImportOld(ar);  // a record that does not convert is kept all the same
    CEventList* list = track->GetVoice(e->GetVoice());
    if (!list) ar.ThrowBadData("event voice");
    e->SetTrack(track.get());
    e->SetDocument(doc);
    e->SetIndex(static_cast<int>(list->size()));
    list->push_back(std::move(e));
  }
  st.tracks.push_back(std::move(track));

  Skip(ar, 3 * 2);
  const std::int16_t lastLoop = ar.ReadI16();
  if (lastLoop < 0) ar.ThrowBadData("loop count");
  ar.CheckCount(static_cast<std::uint64_t>(lastLoop) + 1, kOldLoopMinRecord);
  st.loops.push_back(DefaultLoop(doc));
  for (int i = 0; i <= lastLoop; ++i) {
    auto loop = std::make_unique<CQVXRepeat>(doc);
    loop->ReadOld(ar);
    st.loops.push_back(std::move(loop));
  }

  const std::vector<std::uint8_t> mark = ar.Peek(2);
  if (mark.size() == 2 && mark[0] == 'C' && mark[1] == 'H') {
    Skip(ar, 2);
    const std::int16_t chords = ar.ReadI16();
    if (chords < 0) ar.ThrowBadData("chord count");
    ar.CheckCount(static_cast<std::uint64_t>(chords), kOldChordRecord);
    // The chords go on page 0, seven to a row.
    if (st.pages.empty()) st.pages.emplace_back().SetDocument(doc);
    CQVXPage& page = st.pages.front();
    for (int i = 0; i < chords; ++i) {
      auto chord = std::make_unique<CQVXChord>();
      if (!chord->ReadFixedRecord(ar)) ar.ThrowBadData("chord");
      chord->SetDocument(doc);
      chord->SetPosition((i % 7) * kChordSpacing, -720 - (i / 7) * kChordSpacing, TRUE);
      if (!page.AddSymbol(std::move(chord))) ar.ThrowBadData("too many chords");
    }
    page.SetTopOffset(-720 - ((chords - 1) / 7 + 1) * kChordSpacing);
    page.SetStaveCount(kChordPageStaves);
  }
  return true;
}
}  // namespace

void CQVX20Doc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteString(gFileBanner);
    WriteSongBody(ar);
    return;
  }
  const std::vector<std::uint8_t> first = ar.Peek(1);
  if (first.empty()) throw CSongFileError("empty file", false);
  if (first[0] == static_cast<std::uint8_t>(kOldFormFirstByte)) {
    const std::vector<std::uint8_t> header = ar.ReadBytes(kOldFormHeaderSize);
    if (std::memcmp(header.data() + 1, kOldFormSignature.data(), kOldFormSignature.size()) != 0)
      throw CSongFileError("unknown song file", false);
    ar.ReadU16();
    if (!ImportVersion1Song(ar)) {
      AfxMessageBox("This file has been corrupted.", MB_ICONEXCLAMATION);
      throw CSongFileError("older song with a wrong check value", true);
    }
    return;
  }
  if (first[0] == static_cast<std::uint8_t>(kFileMagic[0])) {
    const std::vector<std::uint8_t> magic = ar.ReadBytes(kFileMagic.size());
    if (std::memcmp(magic.data(), kFileMagic.data(), kFileMagic.size()) != 0)
      throw CSongFileError("unknown song file", false);
    ReadSongBody(ar);
    return;
  }
  // Only a banner of the right length is read as a string. Its last characters name the host
  // of whoever wrote the file, so only the fixed text before them is compared.
  if (first[0] != gFileBanner.size()) throw CSongFileError("unknown song file", false);
  const CString banner = ar.ReadString();
  if (banner.size() != gFileBanner.size() || banner.compare(0, kFileBannerText.size(), kFileBannerText) != 0)
    throw CSongFileError("unknown song file", false);
  ReadSongBody(ar);
}

int CQVX20Doc::ReadSongBody(CArchive& ar) {
  SongFileState st = NewState(this);
  ReadCurrentBody(ar, st, this);
  CompleteState(st, this);
  AdoptSongState(st);
  AfterSongRead(false);
  return 1;
}

int CQVX20Doc::ImportVersion1Song(CArchive& ar) {
  SongFileState st = NewState(this);
  if (!ReadOlderBody(ar, st, this)) return 0;
  CompleteState(st, this);
  AdoptSongState(st);
  AfterSongRead(true);
  return 1;
}

void CQVX20Doc::AdoptSongState(SongFileState& st) {
  DeleteContents();
  m_selectedSymbols.clear();
  m_strCreator = st.creator;
  m_strInfo = st.info;
  m_strDesc = st.description;
  m_program = st.program;
  m_speedPreset[0] = st.speedPreset[0];
  m_speedPreset[1] = st.speedPreset[1];
  m_reservedA = st.reservedA;
  m_reservedB = st.reservedB;
  m_reservedC = st.reservedC;
  m_reservedD = st.reservedD;
  m_metronomeMode = st.metronomeMode;
  m_loopPlay = st.loopPlay;
  m_printScale = st.printScale;
  m_tempo = st.tempo;
  m_pageSize = st.pageSize;
  m_margins = st.margins;
  m_pAuthor = std::move(st.author);
  m_pNotes = std::move(st.notes);
  m_pTitle = std::move(st.title);
  m_bars = std::move(st.bars);
  m_tracks = std::move(st.tracks);
  m_keySignatures = std::move(st.keySignatures);
  m_staves.swap(st.staves);
  m_pages.swap(st.pages);
  m_tempoChanges = std::move(st.tempoChanges);
  m_pCurrentLoop = nullptr;
  m_loops = std::move(st.loops);
  m_pCurrentLoop = m_loops.front().get();
  m_midiEvents = std::move(st.midiEvents);
  m_currentTrack = 0;
  m_currentBar = 0;
  m_insertTick = 0;
  if (!st.documentTitle.empty()) SetTitle(st.documentTitle);
}

void CQVX20Doc::AfterSongRead(bool olderForm) {
  CSongServices& services = GetSongServices();
  auto showTempo = [&] {
    if (FindView("CQVX20View"))
      services.ShowTempo(*this, CString::Formatted("%.1f", m_tempo), m_speedPreset[0], m_speedPreset[1]);
  };
  if (olderForm) {
    showTempo();
    RebuildBarEventIndex(0);
    FillRestsAndBeam(0, -1, 1);
    AssignKeySignaturesToBars();
    ApplyKeySignature(nullptr, 0, -1);
    LayoutStavesAndPages(1, 1);
    return;
  }
  RebuildBarEventIndex(-1);
  FillRestsAndBeam(0, -1, 0);
  for (auto& t : m_tracks) t->RegroupBeamsAllBars();
  AssignKeySignaturesToBars();
  // A stored layout is kept as it was saved; a file that stores none (its writer laid
  // nothing out) gets the layout the song would get shown or printed.
  if (m_staves.empty() || m_pages.empty())
    EnsureLayout();
  else
    LayoutStavesAndPages(0, 0);
  showTempo();
  RebuildBarEventIndex(-1);
}

int CQVX20Doc::WriteSongBody(CArchive& ar) {
  ar.WriteI32(0);
  ar.WriteI32(0);
  for (int i = 0; i < 16; ++i) ar.WriteU8(0);
  ar.WriteU8(m_metronomeMode);
  ar.WriteFloat(m_tempo);
  ar.WriteFloat(m_speedPreset[0]);
  ar.WriteFloat(m_speedPreset[1]);
  ar.WriteU8(m_reservedB);
  ar.WriteU8(m_reservedA);
  ar.WriteU8(m_loopPlay);
  ar.WriteU8(m_program);
  ar.WriteU8(m_reservedD);
  ar.WriteU8(m_reservedC);
  ar.WriteString(m_strCreator);
  ar.WriteString(m_strInfo);
  ar.WriteString(m_strDesc);
  ar.WriteI32(m_pageSize.cx);
  ar.WriteI32(m_pageSize.cy);
  ar.WriteI32(m_margins.left);
  ar.WriteI32(m_margins.top);
  ar.WriteI32(m_margins.right);
  ar.WriteI32(m_margins.bottom);
  ar.WriteU16(m_printScale);
  for (const CQVXText* t : {m_pAuthor.get(), m_pNotes.get(), m_pTitle.get()}) {
    if (t) {
      t->Save(ar);
    } else {
      CQVXText().Save(ar);
    }
  }

  ar.WriteU32(static_cast<std::uint32_t>(m_bars.size()));
  for (const auto& b : m_bars) b->Write(ar);
  // Attached-MIDI tracks have no record: their events are stored in the attached list.
  std::vector<CTrackBase*> tabs;
  for (const auto& t : m_tracks)
    if (t->GetKind() == CTrackBase::Kind::Tablature) tabs.push_back(t.get());
  ar.WriteI16(static_cast<std::int16_t>(tabs.size()));
  for (CTrackBase* t : tabs)
    if (!t->Write(ar)) ar.ThrowBadData("track");
  ar.WriteU16(static_cast<std::uint16_t>(m_keySignatures.size()));
  for (const auto& k : m_keySignatures) k->Write(ar);
  ar.WriteI32(static_cast<std::int32_t>(m_staves.size()));
  for (const CQVXStave& s : m_staves) s.Save(ar);
  ar.WriteI32(static_cast<std::int32_t>(m_pages.size()));
  for (const CQVXPage& p : m_pages) p.Save(ar);
  ar.WriteI32(static_cast<std::int32_t>(m_tempoChanges.size()));
  for (const CTempoChange& c : m_tempoChanges) c.Write(ar);
  // Loop 0 is counted but never stored.
  ar.WriteI32(static_cast<std::int32_t>(std::max<std::size_t>(1, m_loops.size())));
  for (std::size_t i = 1; i < m_loops.size(); ++i) m_loops[i]->Write(ar);
  ar.WriteI32(static_cast<std::int32_t>(m_midiEvents.size()));
  for (CMidiFileEvent e : m_midiEvents) e.Serialize(ar);
  for (int i = 0; i < kReservedTail; ++i) ar.WriteI32(0);
  return 1;
}

BOOL CQVX20Doc::OnOpenDocument(const char* path) {
  try {
    CArchive ar(ReadFileBytes(path));
    ar.m_strFileName = path;
    Serialize(ar);
    SetModifiedFlag(false);
    return TRUE;
  } catch (const CSongFileError& e) {
    if (!e.IsReported()) ReportSaveLoadException(path, &e, FALSE, 0);
  } catch (const std::exception& e) {
    ReportSaveLoadException(path, &e, FALSE, 0);
  }
  return FALSE;
}
