#pragma once
// The song document: one open song (or a new one). It owns the song's parts, the
// song-wide settings and the editing state the views share; views find each other
// through it and hear of changes through update hints. Members whose classes do not
// exist yet join as those classes arrive.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "model/bar_event_index.h"
#include "model/bar_info.h"
#include "model/midi_file_event.h"
#include "model/pages/page.h"
#include "model/pages/page_layout_host.h"
#include "model/pages/stave.h"
#include "model/repeat.h"
#include "model/song_part_host.h"
#include "model/song_transport.h"
#include "model/symbols/text_symbol.h"
#include "model/tempo_change.h"
#include "model/theory/key_signature.h"
#include "model/theory/tuning.h"
#include "model/track_base.h"
#include "model/track_fonts.h"
#include "model/track_host.h"
#include "model/voice_snapshot.h"
#include "platform/core/geometry.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/document.h"
#include "res/command_ids.h"

// The lHint of the document's update call.
enum class UpdateHint : LPARAM {
  RedrawAll = 0,
  Transport = 5,     // transport stopped, play position or current loop changed
  Notes = 6,         // notes changed
  CurrentTrack = 7,  // current track changed
  Loops = 8,         // loops changed
  Editing = 9,       // editing switched on or off
  TrackView = 11,    // the track overview changed
};

class CDropData;
class ISongTransport;
class CEvent2;
class CQVXSymbol;
class CTabTrack;
struct SongFileState;

class CQVX20Doc : public CDocument, public CBarContext, public CTrackHost, public CPageLayoutHost, public ISongPartHost,
                  public ISongFonts, public IVoiceSnapshotHost {
  QVX_DECLARE_CLASS(CQVX20Doc, CDocument)
public:
  static constexpr int kDefaultProgram = 27;
  static constexpr std::uint16_t kDefaultPrintScale = 100;
  static constexpr CSize kPageSize{12240, -15840};           // US Letter, y upwards
  static constexpr CRect kMargins{1080, -1080, 11160, -14760};  // 1080 on every side
  static constexpr const char* kDefaultAuthor = "John Doe";

  // The document the template makes.
  CQVX20Doc();
  // A scratch document for drawing without a song (the chord library's): empty, with the
  // standard tuning only.
  explicit CQVX20Doc(char scratch);
  ~CQVX20Doc() override;

  // Gives the document the contents of a new song.
  void InitNewSong();
  // The first view whose run-time class name is exactly className, or null.
  CViewLink* FindView(const CString& className) const;
  void UpdateAllViews(CViewLink* sender, UpdateHint hint) { CDocument::UpdateAllViews(sender, static_cast<LPARAM>(hint)); }
  using CDocument::UpdateAllViews;

  BOOL OnNewDocument() override;
  void DeleteContents() override;
  BOOL OnOpenDocument(const char* path) override;
  BOOL OnSaveDocument(const char* path) override;
  void OnCloseDocument() override;
  void ReportSaveLoadException(const char* path, const std::exception* e, BOOL saving, UINT defaultId) override;
  BOOL CanCloseFrame(CCmdTarget* frame) override;
  // The song file. Loading reads the whole file into a new song state and takes it over
  // only when every byte made sense; a damaged file throws and leaves the song as it was.
  void Serialize(CArchive& ar) override;
  virtual int WriteSongBody(CArchive& ar);
  // Reads a body of the current form into the document; 1, or throws.
  int ReadSongBody(CArchive& ar);
  // Reads the older single-track body (after its header and word) into the document;
  // 0 when its check value is wrong (nothing changes then).
  int ImportVersion1Song(CArchive& ar);

  // Registered clipboard format ids (registered once, by the first document made).
  static UINT GetChordFormat();
  static UINT GetDataFormat();
  static UINT GetTrackViewFormat();
  static int GetFormatRegistrationCount();

  // Accessors of the song-wide settings.
  BOOL IsEditing() const override { return m_bEditing; }
  // Switches editing mode; returns the new state.
  BOOL ToggleEditing() { m_bEditing = !m_bEditing; return m_bEditing; }
  BOOL IsPlaying() const { return m_bPlaying; }
  void SetPlaying(BOOL playing) { m_bPlaying = playing; }
  const CQVXTuning& GetTuning() const override { return m_tuning; }
  float GetTempo() const override { return m_tempo; }
  std::uint8_t GetInstrument() const { return m_program; }
  float GetSpeedPreset(int index) const { return m_speedPreset[index & 1]; }
  std::uint16_t GetPrintScale() const { return m_printScale; }
  CSize GetPageSize() const { return m_pageSize; }
  void GetMargins(CRect* rect) const { *rect = m_margins; }
  CQVXRepeat* GetCurrentLoop() const { return m_pCurrentLoop; }
  const std::vector<std::unique_ptr<CQVXRepeat>>& GetLoops() const { return m_loops; }
  const std::vector<std::unique_ptr<CKeySignature>>& GetKeySignatures() const override { return m_keySignatures; }
  int GetCurrentVoice() const override { return m_currentVoice; }
  // The voice edits go into: the current one, or voice 1 while all voices are shown.
  int GetEditedVoice() const { return m_currentVoice < CBarInfo2::kEditedVoices ? m_currentVoice : 0; }
  // 0, 1, or kAllVoices.
  void SetCurrentVoice(int voice) { m_currentVoice = static_cast<std::uint8_t>(voice); }
  int GetInsertTick() const { return m_insertTick; }
  int GetCurrentBar() const { return m_currentBar; }
  // The bar last clicked in the score (limited to the song's bars).
  void SetCurrentBar(int bar) { m_currentBar = std::clamp(bar, 0, std::max(0, GetBarCount() - 1)); }
  std::int16_t GetSpeedOffset() const { return m_speedOffset; }
  void SetSpeedOffset(std::int16_t offset) { m_speedOffset = offset; }
  bool IsLoopPlay() const { return m_loopPlay != 0; }
  BOOL IsInfoChanged() const { return m_infoChanged; }
  void SetInfoChanged(BOOL changed) { m_infoChanged = changed; }
  const CString& GetInfoText() const { return m_strInfo; }
  const CString& GetCreatorText() const { return m_strCreator; }
  const CString& GetDescriptionText() const { return m_strDesc; }
  // The heading texts a new song starts with (profile "Settings").
  static CString DefaultTitleText();
  static CString DefaultAuthorText();
  BOOL IsScratch() const { return m_bScratch; }

  // The song's parts.
  const std::vector<std::unique_ptr<CBarInfo2>>& GetBars() const { return m_bars; }
  int GetBarCount() const override { return static_cast<int>(m_bars.size()); }
  const std::vector<CTempoChange>& GetTempoChanges() const { return m_tempoChanges; }
  void SetTempoChanges(std::vector<CTempoChange> changes) { m_tempoChanges = std::move(changes); }
  const std::vector<CMidiFileEvent>& GetAttachedMidiEvents() const { return m_midiEvents; }
  std::deque<CQVXStave>& GetStaves() { return m_staves; }
  std::deque<CQVXPage>& GetPages() { return m_pages; }
  // The heading texts (none in a scratch document).
  CQVXText* GetTitleText() const { return m_pTitle.get(); }
  CQVXText* GetAuthorText() const { return m_pAuthor.get(); }
  CQVXText* GetPerformanceNotesText() const { return m_pNotes.get(); }
  // Selections and the play list point into the song; they own nothing.
  std::vector<CQVXSymbol*>& GetSelectedSymbols() { return m_selectedSymbols; }
  std::vector<CEvent2*>& GetSelectedEvents() { return m_selectedEvents; }
  std::vector<CEvent2*>& GetPlayList() override { return m_playList; }

  // The fonts the views draw with (ISongFonts).
  CFont& GetFont(FontIndex index) override { return m_fonts[index]; }

  static constexpr const char* kDefaultLoopTitle = "Default";
  static constexpr const char* kDefaultLoopDescription =
      "This loop can be changed but is not saved with the file. Use this setting when creating random loops that "
      "you do not wish to save.";

  // ---- Bars, the bar/event index and key-signature links ----
  // The first bar with start <= tick < end; -1 when none.
  int FindBarAtTick(std::uint32_t tick) const;
  // Appends a copy of the last bar and refills bar barToRefresh (-1: the new bar).
  int AppendMeasure(int barToRefresh = -1);
  // Appends copies of the last bar, in one step, until the song reaches endTick; the new
  // bars are refilled. Returns the number of bars appended.
  int AppendMeasuresThrough(std::int64_t endTick);
  int InsertMeasures(int bar, int count);
  // 0 when refused (the song keeps at least one bar).
  int DeleteMeasures(int bar, int count);
  void OnAddMeasure();
  // Every bar starts where the one before it ends; returns the bar count.
  int RecomputeBarStarts();
  void RebuildBarEventIndex(int track = -1) override;
  // track -1: every track; bar < 0: every bar.
  void FillRestsAndBeam(int track, int bar, int force);
  // The same over bars firstBar..lastBar, building each track's index once.
  void FillRestsAndBeamBars(int track, int firstBar, int lastBar, int force);
  CKeySignature* GetBarKeySignature(int bar) const;
  void AssignKeySignaturesToBars();
  int SetKeySignatureAt(const CKeySignature* key, int bar);
  // Respells the events of bars firstBar..lastBar (-1: to the end) in each bar's own key;
  // a given key (not null) is used for every bar of the range.
  void ApplyKeySignature(const CKeySignature* key, int firstBar, int lastBar);
  const CBarEventIndex& GetBarEventIndex() const { return m_barEventIndex; }

  // CBarContext and CTrackHost.
  CBarInfo2* GetBarAt(int index) const override;
  int GetTrackCount() const override { return static_cast<int>(m_tracks.size()); }
  bool LookupBarEvent(std::uint32_t key, std::uint32_t* value) const override;
  CEventList* GetVoiceEvents(int track, int voice) const override;
  bool IsTablatureTrack(int track) const override;
  void SelectEvent(CEvent2* e) override;
  void AddEventToCopyBuffer(const CEvent2& e) override;
  int GetLengthControl() const override;

  // ---- Editing: selection, the copy buffer, the drag payload and the edit commands ----
  // Command ids enabled only while editing.
  static constexpr UINT kEditOnlyRanges[2][2] = {{cmd::EditFirst, cmd::EditLast}, {cmd::SongEditFirst, cmd::SongEditLast}};
  static constexpr int kStrumStep = 2;
  // Insert modes: a note (1 with two-digit fret entry), a rest, a dead note.
  static constexpr int kInsertNote = 0, kInsertTypedNote = 1, kInsertRest = 2, kInsertDeadNote = 88;
  static constexpr int kNearTicks = 8;

  // With clearFirst the selection is emptied (its notes deselected) first; the event's
  // notes are selected and it goes to the front of the selection, once. The selection size.
  int SelectEvent(CEvent2* e, int clearFirst);
  void SelectSymbol(CQVXSymbol* s, int clearFirst);
  void ClearSymbolSelection();
  // Deselects the notes of the selected events; forget empties the list (0), otherwise
  // the list's size is returned.
  int ClearEventSelection(int forget) override;
  void SortSelectedEvents();
  // The event joins the selected events, once; its notes' selection is left as it is.
  void AddToEventSelection(CEvent2* e) override;
  // Limited to 0 .. the end of the last bar.
  void SetInsertTick(int tick);
  // Fills the copy buffer with copies of the selection; 0 when nothing is selected.
  int CopySelectionToClipBuffer();
  // The drag payload of the selection (sorted first), for a drag that starts on baseTrack.
  std::vector<std::uint8_t> WriteSelectionData(std::int32_t sourceId, std::int32_t baseTrack);
  // Pastes a drop's payload, or the copy buffer when drop is null, at the insert tick of
  // the current track. 1 when every event of the edited voices was placed (or there was
  // nothing to paste); 0 when the payload was damaged, a question was answered No or a
  // track was missing.
  int PasteData(const CDropData* drop);
  // The event of the voice and track whose span holds tick: 1 (string < 0) or whether it
  // has a note on the string, tick moved to its start. 0 for none or a rest, with index
  // where the search stopped (the rest, or the event count); index untouched when the bar
  // or the voice's events from it on do not exist.
  int FindEventAtTick(int& tick, int string, int& index, int voice, int track);
  // The first event shown within kNearTicks of tick; 2 for a rest, else as FindEventAtTick.
  int FindEventNearTick(int& tick, int string, int& index, int voice, int track);
  // The last event with a note on the string that sounds at tick; 1 when found.
  int FindNoteAtTick(int tick, int string, int& index, int voice, int track);
  // Puts a note (or a rest, a dead note, a copy of source) of the main frame's note length
  // at the insert tick of the current track and voice; the MIDI note, 0 when refused.
  int InsertNoteAt(int string, int fret, int advance, int mode, const CEvent2* source);
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditDelete();
  void OnEditSelectAll();
  void OnSetStrum(UINT id);
  void OnNoteCheck();
  void OnSymbolOrder(UINT id);
  void OnSelectVoice(UINT id);
  void OnShowRests(UINT id);

  // ---- Tracks, tunings and the instrument ----
  static constexpr int kMaxTracks = 6;
  static constexpr std::uint8_t kAddedTrackFirstChannel = 10;  // strings on 10-15, clear of 9
  const std::vector<std::unique_ptr<CTrackBase>>& GetTracks() const { return m_tracks; }
  // Track i; null outside the list.
  CTrackBase* GetTrack(int i) const override;
  CTrackBase* GetCurrentTrack() const { return GetTrack(m_currentTrack); }
  int GetCurrentTrackIndex() const { return m_currentTrack; }
  // Limited to the tracks; hint 7.
  void SetCurrentTrack(int index);
  // 1 when index names a track (it becomes current); else the last track becomes current, 0.
  int TrySetCurrentTrack(int index);
  // The document's own tuning when asked, else the current track's.
  CQVXTuning* GetTuning(int documentOwn);
  // The open string's note in the current track's tuning (the default tuning without one).
  int GetOpenStringNote(int string) const;
  int GetCurrentTrackProgram() const;
  // Programs 0-127; a program with bit 7 set is refused with a message.
  void SetInstrument(int program);
  CViewLink* FindFretView() const { return FindView("CFretView"); }
  // Appends a tablature track (also used when a song is read); returns it.
  CTabTrack* AppendTabTrack();
  void OnTrackAdd();
  void OnTrackDelete();
  void OnTrackSelect();
  void OnTrackSettings();
  void OnSetTuning();
  void OnTuningPreset(UINT id);

  // ---- Song settings: information, playback, page setup and tempos ----
  void SetInfoText(const CString& s) { m_strInfo = s; }
  void SetCreatorText(const CString& s) { m_strCreator = s; }
  void SetDescriptionText(const CString& s) { m_strDesc = s; }
  void SetPrintScale(std::uint16_t scale) { m_printScale = scale; }
  void SetPageSize(CSize size) { m_pageSize = size; }
  void SetMargins(const CRect& rect) { m_margins = rect; }
  void OnFileInformation();
  void OnDocumentSettings();
  void OnFilePageSetup();
  void OnTempos();
  // ---- File commands: Save As with its MIDI branch, MIDI export, attach and import ----
  // Attached MIDI files add staff tracks while the song has fewer tracks than this (the
  // bar/event index keys tracks in six bits); later MIDI tracks join the last one added.
  static constexpr int kMaxAttachTracks = 64;
  // Save As proposes the title up to its last "." ("" for a title without one).
  static CString ProposedSaveName(const CString& title);
  // A path Save As writes as a MIDI file: it ends in ".mid", exactly.
  static bool IsMidiFilePath(const CString& path);
  void OnFileSaveAs();
  void OnFileExportMidi();
  void OnFileAttachMidi();
  void OnFileImportMidi();
  void OnImportAsciiTablature();
  // The song's MIDI file at path (compiled from bar 0, notes only); false when cancelled
  // or not written.
  bool ExportMidi(const CString& path);
  // Events read from a MIDI file, note-offs paired, become the song's attached events
  // (the earlier ones go) and add a staff track per rising MIDI track number.
  void AttachMidiEvents(const std::vector<CMidiFileEvent>& events);
  // A new song takes a MIDI file's paired events: one tablature track per MIDI track with
  // notes (at most six; later ones join the sixth), each on its file's channel with its
  // program, notes on strings that can play them (any other pitch kept as the note's
  // played pitch), chords as events, 4/4 bars, the tempo at tick 0 as the song's and
  // later tempos as tempo changes.
  void ImportMidiEvents(const std::vector<CMidiFileEvent>& events);

  // ---- Transport: playing, tempo, speed, metronome and loop play ----
  // The program's transport for this song, made on first use; null without one.
  ISongTransport* GetTransport();
  void OnPlay();
  void OnStop();
  void OnRewind();
  void OnEnd();
  void OnPlayRecord();
  // Clicks silent (0) <-> sounding (1); a stored 2 or 3 becomes 0.
  void OnMetronome();
  std::uint8_t GetMetronomeMode() const { return m_metronomeMode; }
  void CompileSong(int firstBar, int notesOnly);
  void OnPlaybackPosition(DWORD position, std::uint64_t noteSerial);
  // The output played this song's list to its end (or another song took the output).
  void OnPlaybackDone();
  void PreparePlayback();
  // Stores the tempo and gives the compiler its microseconds per quarter.
  void SetTempo(float bpm);
  void SetSpeedPreset(int index, float factor) { m_speedPreset[index & 1] = factor; }
  void SetNeedsCompile(int flag);
  void SetLoopPlay(bool on) { m_loopPlay = on ? 1 : 0; }
  BOOL GetCompileAttachedMidi() const { return m_compileAttachedMidi; }
  // The loop (null: loop 0) becomes current, its play list is rebuilt, the score view
  // starts at its bar; a song that plays stops first. Hint 5.
  void SelectLoop(CQVXRepeat* loop);
  // Appends a saved loop, which becomes this song's; returns it.
  CQVXRepeat* AddLoop(std::unique_ptr<CQVXRepeat> loop);
  // Deletes saved loop index (loop 0 stays); when it is the current loop, playback stops
  // and loop 0 becomes current before it goes. False when there is no such saved loop.
  bool DeleteLoop(int index);
  // The play list: the events of every track's voices 1 and 2 that start within the loop
  // (both bounds inclusive, signed). Returns the track count.
  int BuildLoopEventList(CQVXRepeat* loop);
  // Microseconds per quarter note of a tempo: 60,000,000 / bpm, truncated.
  static int MicrosecondsPerQuarter(float bpm);

  // ---- Page and stave layout ----
  // Breaks the bars into staves (rebreak) and the staves into pages (repaginate) by the
  // printable area; without either the staves and pages are only chained again.
  void LayoutStavesAndPages(int repaginate, int rebreak);
  // Makes the staves and pages of a song that has none.
  void EnsureLayout();
  // Every stave's height becomes -|height| when |height| > 10; returns the stave count.
  int SetStaveHeights(int height);
  int GetTotalTrackHeight() const;
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  // The page at the index limited to the list; null when there are no pages.
  CQVXPage* GetPage(int index);

  // CPageLayoutHost.
  CRect GetPrintMargins() const override { return m_margins; }
  int GetStaveListSize() const override { return static_cast<int>(m_staves.size()); }
  CQVXStave* GetStaveAt(int i) const override;
  int GetSongBarCount() const override { return GetBarCount(); }
  CBarInfo2* GetSongBarAt(int i) const override { return GetBarAt(i); }
  int GetSongTrackCount() const override { return GetTrackCount(); }
  CTrackBase* GetSongTrackAt(int i) const override { return GetTrack(i); }
  void MarkSongModified() override { SetModifiedFlag(); }
  void OnPageStaveCountChanged() override;

private:
  // Appends count copies of the last bar (a new 4/4 bar when there is none), unfilled.
  void AppendBars(int count);
  void RegisterFormatsOnce();
  void CreateHeadingTexts();
  void RegisterSongCommands();
  void RegisterEditCommands();
  void RegisterSettingsCommands();
  void RegisterTransportCommands();
  void RegisterFileCommands();
  void RenumberTracks();
  // The song file.
  void AdoptSongState(SongFileState& state);
  void AfterSongRead(bool olderForm);

  // In the order of the song's members.
  BOOL m_bPlaying = 0;
  CString m_strInfo;
  CString m_strCreator;
  CString m_strDesc;
  CViewLink* m_pScoreView = nullptr;  // caches, not owned
  CViewLink* m_pFirstView = nullptr;
  CQVXTuning m_tuning;
  std::uint8_t m_program = kDefaultProgram;
  float m_speedPreset[2] = {0.5f, 1.5f};
  std::uint8_t m_reservedA = 0, m_reservedB = 0, m_metronomeMode = 0, m_reservedC = 0, m_reservedD = 0;
  CQVXRepeat* m_pCurrentLoop = nullptr;  // one of m_loops
  std::uint8_t m_loopPlay = 0;
  std::uint16_t m_printScale = kDefaultPrintScale;
  std::unique_ptr<CQVXText> m_pTitle, m_pAuthor, m_pNotes;
  std::deque<CQVXStave> m_staves;
  std::deque<CQVXPage> m_pages;
  std::vector<CTempoChange> m_tempoChanges;
  std::vector<std::unique_ptr<CQVXRepeat>> m_loops;
  std::vector<CMidiFileEvent> m_midiEvents;
  std::vector<std::unique_ptr<CKeySignature>> m_keySignatures;
  std::vector<CQVXSymbol*> m_selectedSymbols;
  std::vector<CEvent2*> m_selectedEvents;
  std::vector<CEvent2*> m_playList;
  std::vector<std::unique_ptr<CTrackBase>> m_tracks;
  std::vector<std::unique_ptr<CBarInfo2>> m_bars;
  CBarEventIndex m_barEventIndex;
  CFont m_fonts[kFontCount];  // none in a scratch document
  float m_tempo = kDefaultTempo;
  BOOL m_bEditing = 0;
  int m_insertTick = 0;
  std::uint8_t m_currentVoice = 0;
  int m_currentBar = 0;
  int m_currentTrack = 0;
  BOOL m_compileAttachedMidi = 1;
  BOOL m_undoAvailable = 0;
  std::unique_ptr<CQVX20Doc> m_pUndoDoc;
  CRect m_margins = kMargins;
  CSize m_pageSize = kPageSize;
  BOOL m_infoChanged = 0;
  std::int16_t m_speedOffset = 0;
  std::unique_ptr<ISongTransport> m_transport;
  bool m_transportMade = false;
  BOOL m_bScratch = 0;
};
