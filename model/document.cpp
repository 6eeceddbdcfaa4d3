/*
 * Builds, resets and tears down a song document, and handles its clipboard formats, saving and
 * closing. The usual constructor gives it a track, a key signature, fonts and heading texts;
 * OnNewDocument then runs InitNewSong, which starts the song contents over with one track, one 4/4
 * bar and one loop. Raw pointers and selections are dropped before the objects they refer to are
 * freed. Changed song information has its own flag, m_infoChanged, which saving clears and closing
 * consults.
 */
#include "model/document.h"

#include <string>

#include "model/tab_track.h"
#include "platform/core/profile.h"

namespace {
struct ClipboardFormats {
  UINT chord = 0, data = 0, trackView = 0;
  int registrations = 0;
};
// A function-local static is built on first use and shared by all documents.
ClipboardFormats& Formats() {
  static ClipboardFormats f;
  return f;
}
// Ids as the system hands out registered formats: from 0xC000 on, one per name.
UINT RegisterClipboardFormat(const char* name) {
  static std::vector<std::string> names;
  // A known name gets its earlier id back and is not counted as a registration.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<UINT>(0xC000 + i);
  names.emplace_back(name);
  ++Formats().registrations;
  // The name is already in the list, hence the - 1: the first gets 0xC000, the second 0xC001.
  return static_cast<UINT>(0xC000 + names.size() - 1);
}

constexpr const char* kSettings = "Settings";
}  // namespace

// These two conversions need the full class definition, so callers that only have a forward
// declaration go through them.
ISongFonts* SongFontsOf(CQVX20Doc* doc) { return doc; }
ISongPartHost* SongPartHostOf(CQVX20Doc* doc) { return doc; }

CQVX20Doc::CQVX20Doc() {
  AppendTabTrack();
  m_strCreator = GetProfileString(kSettings, "Creator");
  m_strInfo = GetProfileString(kSettings, "CrInfo");
  m_strDesc = GetProfileString(kSettings, "Desc");
  for (int i = 0; i < kFontCount; ++i) {
    // Each pass starts from a new copy of the music font, so the face and italic set below affect
    // the kFontTextItalic slot alone.
    LOGFONT lf = GetMusicLogFont();
    lf.lfHeight = kFontHeights[i];
    if (i == kFontTextItalic) {
      lf.SetFaceName("Times New Roman");
      lf.lfItalic = 1;
    }
    m_fonts[i].CreateFontIndirect(&lf);
  }
  CreateHeadingTexts();
  RegisterFormatsOnce();
  m_keySignatures.push_back(std::make_unique<CKeySignature>());
  RegisterSongCommands();
}

void CQVX20Doc::CreateHeadingTexts() {
  // Placed in page twips (y upwards), bold "Times New Roman" in text boxes.
  const struct {
    // Address of the member to fill, so that one loop can create all three texts.
    std::unique_ptr<CQVXText>* text;
    // The right and bottom values are used as width and height, not as edges. The author box
    // starts at 4320 and is 5760 wide, so it ends at 10080, level with the title's right edge.
    CRect box;  // position and size
    float size;
    std::uint8_t align;
  } headings[] = {
      {&m_pTitle, CRect(0, 0, 10080, -640), 480, 2},
      {&m_pAuthor, CRect(4320, -720, 5760, -300), 240, 1},
      {&m_pNotes, CRect(0, -720, 5760, -300), 240, 0},
  };
  for (const auto& h : headings) {
    auto text = std::make_unique<CQVXText>();
    text->SetFont("Times New Roman", h.size, TRUE, FALSE, h.align);
    text->SetBoxSize(h.box.right, h.box.bottom);
    text->SetPosition(h.box.left, h.box.top, TRUE);
    text->SetDocument(this);
    text->SetOwner(this);
    *h.text = std::move(text);
  }
  // The texts can be set only now that the loop has created the objects. The notes box gets no
  // text here.
  m_pTitle->SetText(DefaultTitleText());
  m_pAuthor->SetText(DefaultAuthorText());
}

// The unnamed char only selects this overload. It adds no track, key signature, fonts or heading
// texts, and leaves the song commands unregistered.
CQVX20Doc::CQVX20Doc(char) {
  m_bScratch = 1;
  RegisterFormatsOnce();
}

CQVX20Doc::~CQVX20Doc() {
  // Playback ends before the song it reads goes.
  m_transport.reset();
  // The current loop is a raw pointer into m_loops, so it is reset before the list frees its
  // target.
  m_pCurrentLoop = nullptr;
  m_loops.clear();
  m_selectedSymbols.clear();
  m_selectedEvents.clear();
  m_playList.clear();
  m_pTitle.reset();
  m_pAuthor.reset();
  m_pNotes.reset();
  m_bars.clear();
  m_keySignatures.clear();
  m_tracks.clear();
}

void CQVX20Doc::RegisterFormatsOnce() {
  ClipboardFormats& f = Formats();
  // Ids start at 0xC000, so 0 can only mean not yet registered; every later document returns here.
  if (f.chord) return;
  f.chord = RegisterClipboardFormat("QVX_CHORD");
  f.data = RegisterClipboardFormat("QVX_DATA");
  f.trackView = RegisterClipboardFormat("QVX_TRACKVIEW");
}

UINT CQVX20Doc::GetChordFormat() { return Formats().chord; }
UINT CQVX20Doc::GetDataFormat() { return Formats().data; }
UINT CQVX20Doc::GetTrackViewFormat() { return Formats().trackView; }
int CQVX20Doc::GetFormatRegistrationCount() { return Formats().registrations; }

CString CQVX20Doc::DefaultTitleText() { return GetProfileString(kSettings, "Title", "Title"); }
CString CQVX20Doc::DefaultAuthorText() { return GetProfileString(kSettings, "Author", kDefaultAuthor); }

void CQVX20Doc::InitNewSong() {
  m_selectedEvents.clear();
  m_playList.clear();
  m_tracks.clear();
  AppendTabTrack();
  m_currentTrack = 0;
  m_bars.clear();
  m_keySignatures.clear();
  m_keySignatures.push_back(std::make_unique<CKeySignature>());
  auto bar = std::make_unique<CBarInfo2>();
  bar->SetDocument(this);
  bar->SetContext(this);
  bar->SetTimeSignature(4, 4);
  m_bars.push_back(std::move(bar));
  // Needs both the bars and the key signatures, so it follows the creation of each.
  AssignKeySignaturesToBars();

  m_pCurrentLoop = nullptr;
  m_loops.clear();
  auto loop = std::make_unique<CQVXRepeat>(this);
  loop->SetTitle(kDefaultLoopTitle);
  loop->SetDescription(kDefaultLoopDescription);
  // Has to be taken before the move below, which leaves loop null.
  m_pCurrentLoop = loop.get();
  m_loops.push_back(std::move(loop));

  // The old index described the bars and events just discarded; it is rebuilt once the new track
  // and bar are in place.
  RebuildBarEventIndex(0);
  m_tracks.front()->AutoBeam(0, 0);
  SetInstrument(kDefaultProgram);
}

// Matches on the run-time class name, which spares this code the view's class definition. Gives
// the first match, or null when no such view is open.
CViewLink* CQVX20Doc::FindView(const CString& className) const {
  for (CViewLink* v : GetViews())
    if (className == v->GetRuntimeClassName()) return v;
  return nullptr;
}

BOOL CQVX20Doc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  InitNewSong();
  m_bEditing = TRUE;
  // The frame and views exist by now: the song window shows its track pane.
  if (CViewLink* view = FindView("CQVX20View")) view->SendCommandToFrame(cmd::ShowTrackInfo);
  return TRUE;
}

void CQVX20Doc::DeleteContents() {
  // Selections point into what goes.
  m_selectedEvents.clear();
  m_selectedSymbols.clear();
  m_playList.clear();
  m_tracks.clear();
  m_bars.clear();
  m_barEventIndex.clear();
  m_keySignatures.clear();
  CDocument::DeleteContents();
}

BOOL CQVX20Doc::OnSaveDocument(const char* path) {
  // Remembered because the flag is cleared before the base class saves; after a success it stays
  // FALSE, so CanCloseFrame does not ask about it.
  BOOL infoChanged = m_infoChanged;
  m_infoChanged = FALSE;
  BOOL ok = CDocument::OnSaveDocument(path);
  // A failed save keeps the song unsaved, its changed information included.
  if (!ok) m_infoChanged = infoChanged;
  return ok;
}

void CQVX20Doc::OnCloseDocument() { CDocument::OnCloseDocument(); }

// The exception and the last argument are ignored, so every cause shows the same text; a null path
// is treated as an empty one.
void CQVX20Doc::ReportSaveLoadException(const char* path, const std::exception*, BOOL saving, UINT) {
  const char* verb = saving ? "saved" : "loaded";
  AfxMessageBox(CString::Formatted("The file %s could not be %s due to recent solar flares. \nCall your local "
                                   "television station to find out more information.",
                                   PathText(path ? path : "").c_str(), verb),
                MB_ICONEXCLAMATION);
}

BOOL CQVX20Doc::CanCloseFrame(CCmdTarget* frame) {
  if (m_infoChanged) {
    // Answering No goes on to the base class, which still has its own say on closing.
    if (AfxMessageBox("The file has changed. Do you want to save the changes?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // Without a path this asks for one; a cancelled or failed save keeps the window open.
      if (!DoFileSave()) return FALSE;
    }
  }
  return CDocument::CanCloseFrame(frame);
}
