/*
 * Runs a fretboard quiz in two modes: in mode 0 the player names a marked, sounding note, in mode
 * 1 the player finds a named note on a marked string. Start asks the first question through
 * NewQuestion; an answer arrives by button, key or fret press, is judged by IsAnswerCorrect, and
 * ShowThenAskAgain leaves the result on the board before the next question. The waits are timers,
 * and a shared generation counter makes those of an earlier round do nothing. Setters work with or
 * without a window, and ApplyVisibility brings new widgets in line with the stored properties. A
 * property page edits part of those settings.
 */
#include "controls/fretboard_quiz.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <random>

#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/music_font.h"

namespace qvxtools {

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Both arrays follow the order of the accidental buttons, double flat to double sharp, so one
// index serves button, caption and answer suffix. The empty suffix at index 2 is the natural.
const char* const kAccidentalSuffix[] = {"--", "-", "", "+", "++"};
const char* const kAccidentalText[] = {"\u266D\u266D", "\u266D", "\u266E", "\u266F", "\u00D7"};

QString Q(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }

bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' '; }
}  // namespace

void CSymbolLabelWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  QFont font(QStringLiteral("Veskar Special"));
  // The symbol is scaled to the label's height. Qt needs a pixel size above zero, and the label
  // can be squeezed to height 0 by OnSize.
  font.setPixelSize(std::max(height(), 1));
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, Q(m_text));
}

CQVXTool1Ctrl::CQVXTool1Ctrl() : COleControl("QVXTools.Fretboard Module", CSize(500, 200)) {
  CToolsModule::Instance().InitInstance();
  // Seeded once: asking again never waits for the clock to move.
  auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Yields 0 to 32767; NewQuestion divides by 32767.0 and relies on that range.
  m_random = [generator = std::mt19937(seed)]() mutable { return static_cast<int>(generator() % 32768); };
  // Parses the default text into m_names, which the quiz draws from. The setter also marks the
  // control as modified, so the flag is cleared right after it.
  SetNotes(m_Notes);
  SetModifiedFlag(FALSE);
  SetAboutText("About QVXTool1 Control", "QVX Fretboard Module, Version 2.0");
}

// The window goes down while this class is still whole; from a base destructor, virtual calls
// would no longer reach the overrides here.
CQVXTool1Ctrl::~CQVXTool1Ctrl() { DestroyControlWindow(); }

int CQVXTool1Ctrl::OnCreate() {
  QWidget* window = GetWindow();
  m_board = new CFretboardWnd();
  m_board->Create(window, CRect(0, 0, 200, 110), GetSafeHwnd());
  QFont music(QStringLiteral("Veskar Special"));
  music.setPixelSize(20);
  QFont text(QStringLiteral("DejaVu Sans"));
  text.setPixelSize(10);
  for (int k = 0; k < 7; ++k) {
    auto* b = new QPushButton(QString(QChar('A' + k)), window);
    b->setCheckable(true);
    // None of the buttons takes the keyboard focus, so a click does not draw the keys away from
    // the control's window.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFont(music);
    // The window is the connection's context object, so the connection ends with it and the
    // captured this is not used afterwards.
    QObject::connect(b, &QPushButton::clicked, window, [this, k] { SelectLetter(k); });
    m_letters[k] = b;
  }
  for (int k = 0; k < 5; ++k) {
    auto* b = new QPushButton(QString::fromUtf8(kAccidentalText[k]), window);
    b->setCheckable(true);
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QPushButton::clicked, window, [this, k] { SelectAccidental(k); });
    m_accidentals[k] = b;
  }
  m_startStop = new QPushButton("Start", window);
  m_startStop->setFont(text);
  m_startStop->setFocusPolicy(Qt::NoFocus);
  // One button serves both actions; Start and Stop change its caption along with m_running.
  QObject::connect(m_startStop, &QPushButton::clicked, window, [this] {
    if (m_running) Stop();
    else Start();
  });
  m_continue = new QPushButton("Continue", window);
  m_continue->setFont(text);
  m_continue->setFocusPolicy(Qt::NoFocus);
  m_continue->hide();
  QObject::connect(m_continue, &QPushButton::clicked, window, [this] { OnContinue(); });
  m_label = new CSymbolLabelWnd(window);
  m_label->hide();
  m_scrollBar = new QScrollBar(Qt::Horizontal, window);  // scrolling has no effect
  m_scrollBar->setFocusPolicy(Qt::NoFocus);
  // Must follow the creation of all children, because properties may have been set before there
  // was a widget to show or hide.
  ApplyVisibility();
  return 0;
}

void CQVXTool1Ctrl::OnDestroy() {
  // Any timer still waiting holds an older generation number and returns without acting.
  ++m_generation;
  SoundOff();
  for (QWidget* w : std::initializer_list<QWidget*>{m_board, m_startStop, m_continue, m_label, m_scrollBar}) delete w;
  for (auto& b : m_letters) delete b.data();
  for (auto& b : m_accidentals) delete b.data();
}

// As after creation: the mode first, then the buttons the mode leaves to their own settings.
void CQVXTool1Ctrl::ApplyVisibility() {
  if (!GetWindow()) return;
  // SetMode shows both button rows in mode 0 whatever their own settings say. With ShowAnswerBtns
  // off, the letters therefore appear here and are hidden again by the setter below; the opposite
  // order would leave them visible. In mode 1 both rows stay hidden.
  SetMode(m_Mode);
  if (m_Mode == 0) {
    SetShowAccidentalBtns(m_ShowAccidentalBtns);
    SetShowAnswerBtns(m_ShowAnswerBtns);
  }
  SetShowActionBtns(m_ShowActionBtns);
  SetShowScrollBar(m_ShowScrollBar);
  SetFretStart(m_FretStart);
}

void CQVXTool1Ctrl::OnSize(int cx, int cy) {
  // A size can arrive before OnCreate has made the children.
  if (!m_board) return;
  m_board->setGeometry(2, 2, cx - 4, std::min(cy, 115));
  // Seven buttons at a spacing of 31 take 217 pixels, which centres the row: at a width of 500 the
  // first stands at 141 and the last at 327. The accidentals use five steps of 30 the same way and
  // start at 175.
  for (int k = 0; k < 7; ++k) m_letters[k]->setGeometry((cx - 217) / 2 + 31 * k, 130, 30, 30);
  for (int k = 0; k < 5; ++k) m_accidentals[k]->setGeometry((cx - 150) / 2 + 30 * k, 165, 30, 30);
  m_startStop->setGeometry(cx - 60, 125, 50, 20);
  m_continue->setGeometry(cx - 60, 145, 50, 20);
  m_scrollBar->setGeometry(0, 118, 40, 15);
  // The label fills what is left under the board and is 20 wider than high: 500 by 200 gives h =
  // 78, a width of 98 and a left edge of 201. Below a height of 122 h turns negative, so the
  // label's height is held at 0.
  int h = cy - 122;
  m_label->setGeometry((cx - h - 20) / 2, 120, h + 20, std::max(h, 0));
}

void CQVXTool1Ctrl::OnDraw(CDC* dc, const CRect& bounds) { dc->FillSolidRect(bounds, kWhite); }

void CQVXTool1Ctrl::OnLButtonDblClk(UINT, CPoint) {
  // The control asks its container for 50 pixels more height.
  if (QWidget* w = GetWindow()) w->resize(w->width(), w->height() + 50);
}

// --- properties ---

void CQVXTool1Ctrl::SetShowScrollBar(BOOL on) {
  // The value is stored even when no window exists; ApplyVisibility later passes it through this
  // setter again. The other visibility setters work the same way.
  m_ShowScrollBar = on;
  if (m_scrollBar) m_scrollBar->setVisible(on);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetShowActionBtns(BOOL on) {
  m_ShowActionBtns = on;
  if (m_startStop) m_startStop->setVisible(on);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetShowAnswerBtns(BOOL on) {
  m_ShowAnswerBtns = on;
  for (auto& b : m_letters)
    if (b) b->setVisible(on);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetShowAccidentalBtns(BOOL on) {
  m_ShowAccidentalBtns = on;
  for (auto& b : m_accidentals)
    if (b) b->setVisible(on);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetMode(int mode) {
  // Out-of-range values are pulled in, not refused: 7 becomes 1 and -3 becomes 0. The rest of the
  // code can count on the mode being 0 or 1.
  m_Mode = static_cast<short>(std::clamp(mode, 0, 1));
  if (m_label) m_label->setVisible(m_Mode == 1);
  // This overrides what is on screen but leaves m_ShowAnswerBtns and m_ShowAccidentalBtns as they
  // were, so the stored settings survive a change of mode.
  for (auto& b : m_letters)
    if (b) b->setVisible(m_Mode == 0);
  for (auto& b : m_accidentals)
    if (b) b->setVisible(m_Mode == 0);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetSpeed(int ms) {
  // The range fits a short and keeps the second wait in ShowThenAskAgain, a fifth of this value,
  // at 10 ms or more.
  m_Speed = static_cast<short>(std::clamp(ms, 50, 5000));
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetQuestionCount(int count) {
  m_QuestionCount = static_cast<short>(std::max(count, 0));
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetFretStart(int fret) {
  // The first fret also steers the quiz: QuestionFret starts its search for a note there.
  m_FretStart = static_cast<short>(std::clamp(fret, 0, 23));
  if (m_board) m_board->SetStartFret(m_FretStart);
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetNotes(const CString& notes) {
  // The program's spelling: "#" is "+", and a "b" after a letter is "-".
  CString text = notes;
  // A "b" counts as a flat only in lower case and directly after a letter A to G, so the first "b"
  // of "bb" stays a letter and the second becomes "-". "Bb, F#" turns into "B-, F+".
  for (std::size_t i = 0; i < text.size(); ++i) {
    char prev = i ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i - 1]))) : ' ';
    if (text[i] == '#') text[i] = '+';
    else if (text[i] == 'b' && prev >= 'A' && prev <= 'G') text[i] = '-';
  }
  // Has to wait until the flats are replaced, since the loop above tells a flat from the note B by
  // its lower case.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The respelled text is what the property returns and what the property page searches, so a
  // caller who sets "F#" reads back "F+".
  m_Notes = text;
  m_names.clear();
  std::size_t i = 0;
  // Runs of separators count as one. Names past kMaxNotes stay in m_Notes but are not asked.
  while (i < text.size() && static_cast<int>(m_names.size()) < kMaxNotes) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // After a trailing separator, as in "A,", the last pass finds no text and must not add an
    // empty name.
    if (i > start) m_names.push_back(text.substr(start, i - start));
  }
  SetModifiedFlag();
}

void CQVXTool1Ctrl::SetStrings(const CString& strings) {
  m_enabled.fill(false);
  // An empty list stands for all six strings, and the property then reads "123456".
  if (strings.IsEmpty()) {
    m_Strings = "123456";
    m_enabled.fill(true);
    return;
  }
  m_Strings = strings;
  // Digits 1 to 6 map to indexes 0 to 5, so "135" enables 0, 2 and 4. Other characters stay in the
  // property text but enable nothing; with no string enabled, NewQuestion finds no question.
  for (char c : strings)
    if (c >= '1' && c <= '6') m_enabled[c - '1'] = true;
  SetModifiedFlag();
}

// --- the quiz ---

int CQVXTool1Ctrl::QuestionFret(int string, const CString& name) const {
  int fret = m_tuning.FindFret(string, name, m_FretStart);
  // From a high first fret the next place may lie past the board: the one an octave down.
  if (fret > CFretboardWnd::kPositions - 1) fret -= 12;
  // May be negative, which NewQuestion takes to mean that the name has no place on this string.
  return fret;
}

// Picks a string and a name, turns them into a place on the board and presents it. Returns false,
// leaving the current question as it is, when there is no board, no enabled string, no name or no
// playable place; Start then stops the quiz.
bool CQVXTool1Ctrl::NewQuestion() {
  if (!m_board) return false;
  std::vector<int> strings;
  for (int s = 0; s < 6; ++s)
    if (m_enabled[s]) strings.push_back(s);
  const int n = static_cast<int>(strings.size());
  const int count = static_cast<int>(m_names.size());
  if (n == 0 || count == 0) return false;
  // Scales a random number to an index. For a size of 6, 16000 gives 2.93 and so index 2. The top
  // value 32767 gives exactly 6, one past the end, which min brings back to 5.
  auto pick = [this](int size) {
    int i = static_cast<int>(static_cast<double>(Random()) / 32767.0 * size);
    return std::min(i, size - 1);
  };
  // Compares with the last three questions, the ones kept in m_history.
  auto repeats = [this](const CScaleNote& c) {
    return std::any_of(m_history.begin(), m_history.end(), [&](const CScaleNote& h) { return h.IsSameNote(c); });
  };
  auto make = [this](int string, const CString& name, CScaleNote& out) {
    int fret = QuestionFret(string, name);
    if (fret < 0) return false;
    out = CScaleNote(string, fret, m_board->GetMidiNote(string, fret), name, 0, 0);
    return true;
  };
  CScaleNote question;
  bool found = false;
  // Random draws normally succeed quickly, but the loop needs a limit: one string with two names
  // allows two questions, and once both are in the history no draw can pass.
  for (int attempt = 0; attempt < 64 && !found; ++attempt) {
    int s = strings[pick(n)];
    const CString& name = m_names[pick(count)];
    found = make(s, name, question) && !repeats(question);
  }
  if (!found) {
    // Few questions are possible: one of those not asked lately, else any.
    std::vector<CScaleNote> all, fresh;
    for (int s : strings)
      for (const CString& name : m_names)
        if (CScaleNote c; make(s, name, c)) {
          all.push_back(c);
          if (!repeats(c)) fresh.push_back(c);
        }
    // If every possible question was asked lately, repeating one is better than asking none; a
    // single string with a single name asks the same note each time.
    const std::vector<CScaleNote>& pool = fresh.empty() ? all : fresh;
    if (pool.empty()) return false;
    question = pool[pick(static_cast<int>(pool.size()))];
  }
  // The old note must go off before m_sounding is overwritten below, or its number would be lost
  // and it would keep ringing.
  SoundOff();
  m_question = question;
  if (m_Mode == 0) {
    ModuleOutput().PlayNote(static_cast<short>(question.m_midi), TRUE, 0);
    m_sounding = question.m_midi;
    m_board->DrawNote(question.m_string, question.m_fret, "?", 0, kBlack);
  } else {
    m_board->DrawStringLine(question.m_string);
    if (m_label) m_label->SetText(question.m_name);
  }
  // Oldest first: the entry at 0 drops out and the new question enters at 2.
  m_history[0] = m_history[1];
  m_history[1] = m_history[2];
  m_history[2] = question;
  return true;
}

// m_sounding is -1 when no question note is on, so repeated calls send nothing further. A note
// played by a fret press is tracked apart, in m_pressSounding.
void CQVXTool1Ctrl::SoundOff() {
  if (m_sounding < 0) return;
  ModuleOutput().PlayNote(static_cast<short>(m_sounding), FALSE, 0);
  m_sounding = -1;
}

void CQVXTool1Ctrl::Start() {
  if (!m_board) return;
  m_running = true;
  m_feedback = false;
  // Cancels the timers of a round already under way, so pressing on from an old wait cannot
  // replace the first question of this one.
  ++m_generation;
  m_startStop->setText("Stop");
  m_continue->setVisible(m_Mode == 0);
  m_selectedLetter = 0;
  UncheckAnswerButtons();
  // With nothing to ask, Stop puts the caption, the Continue button and m_running back.
  if (!NewQuestion()) {
    Stop();
    return;
  }
  GetWindow()->setFocus();
}

// Also serves as the clean-up after a failed Start. Raising the generation keeps a pending timer
// from asking another question after the quiz has ended.
void CQVXTool1Ctrl::Stop() {
  if (!m_board) return;
  m_running = false;
  m_feedback = false;
  ++m_generation;
  SoundOff();
  m_board->Redraw();
  m_continue->hide();
  m_startStop->setText("Start");
  m_selectedLetter = 0;
  GetWindow()->setFocus();
}

// Builds the answer in the spelling SetNotes stores: letter B with the accidental button at index
// 1 gives "B-". m_selectedLetter holds a button id, with 0 for no choice.
CString CQVXTool1Ctrl::GetAnswerText() const {
  if (m_selectedLetter == 0) return {};  // no letter chosen: no answer
  CString text(1, static_cast<char>('A' + (m_selectedLetter - kFirstLetterId)));
  // Index 2, the natural, is left out because it adds nothing to the letter.
  for (int k : {0, 1, 3, 4})
    if (m_accidentals[k] && m_accidentals[k]->isChecked()) {
      text += kAccidentalSuffix[k];
      break;
    }
  return text;
}

bool CQVXTool1Ctrl::IsAnswerCorrect() const {
  // Spelling counts, not pitch: for a question named "F+" the answer "G-" is wrong. No letter
  // chosen is wrong as well.
  if (m_Mode == 0) return !GetAnswerText().IsEmpty() && GetAnswerText() == m_question.m_name;
  // Comparing the fret is enough, since OnFretPress files the answer under the question's own
  // string.
  if (m_Mode == 1) return m_answer.m_fret == m_question.m_fret;
  return false;
}

void CQVXTool1Ctrl::SelectLetter(int index) {
  if (index < 0 || index > 6 || !m_letters[index]) return;
  // Makes the seven buttons exclusive. Qt has already toggled the clicked one, so a second click
  // on the chosen letter would uncheck it; setting it again keeps it chosen.
  for (int k = 0; k < 7; ++k) m_letters[k]->setChecked(k == index);
  m_selectedLetter = static_cast<int>(kFirstLetterId) + index;
  if (GetWindow()) GetWindow()->setFocus();
}

void CQVXTool1Ctrl::SelectAccidental(int index) {
  if (index < 0 || index > 4 || !m_accidentals[index]) return;
  // Exclusive like the letters, and a second click does not clear the choice; the natural button
  // takes an accidental back.
  for (int k = 0; k < 5; ++k) m_accidentals[k]->setChecked(k == index);
  if (GetWindow()) GetWindow()->setFocus();
}

void CQVXTool1Ctrl::UncheckAnswerButtons() {
  for (auto& b : m_letters)
    if (b) b->setChecked(false);
  for (auto& b : m_accidentals)
    if (b) b->setChecked(false);
}

void CQVXTool1Ctrl::OnKeyDown(UINT key) {
  if (!m_running) return;
  // The key codes of the letters equal their upper-case characters, so 'C' gives index 2. The
  // chosen accidental is left alone, and letter and accidental can come in either order.
  if (key >= 'A' && key <= 'G') {
    int k = static_cast<int>(key - 'A');
    for (int i = 0; i < 7; ++i) m_letters[i]->setChecked(i == k);
    m_selectedLetter = static_cast<int>(kFirstLetterId) + k;
  } else if (key == VK_SPACE) {
    OnContinue();
  }
}

void CQVXTool1Ctrl::OnContinue() {
  // An answer already showing is not judged again.
  if (m_running && !m_feedback && m_board) {
    bool right = IsAnswerCorrect();
    // Uses the question, not the answer, so the correct note is shown in both cases and the colour
    // tells whether it was named.
    m_board->DrawScaleNote(m_question, right ? kRight : kWrong, right ? kBlack : kWhite);
    SoundOff();
    ShowThenAskAgain();
  }
  if (GetWindow()) GetWindow()->setFocus();
}

// The waits are timers: the page and the board keep running while the answer shows.
void CQVXTool1Ctrl::ShowThenAskAgain() {
  // Stays set through both waits, so neither Continue nor a press in mode 1 is judged until the
  // next question is up.
  m_feedback = true;
  unsigned generation = ++m_generation;
  QWidget* window = GetWindow();
  // Two waits in a row: with a speed of 1000 the result shows for 1000 ms, then the redrawn board
  // for 200 ms, then the next question comes. The window is the timers' context, so they end with
  // it.
  QTimer::singleShot(m_Speed, window, [this, generation, window] {
    // Start, Stop, OnDestroy or a newer round has raised the counter; this round is over and must
    // change nothing.
    if (generation != m_generation || !m_board) return;
    m_board->Redraw();
    UncheckAnswerButtons();
    QTimer::singleShot(m_Speed / 5, window, [this, generation] {
      if (generation != m_generation) return;
      m_feedback = false;
      NewQuestion();
    });
  });
}

LRESULT CQVXTool1Ctrl::WindowProc(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_FRETBOARD_PRESS) OnFretPress(wParam);
  else if (message == WM_FRETBOARD_RELEASE) OnFretRelease(wParam);
  else return 0;
  // 1 tells the sender that the message was handled, 0 that it was not.
  return 1;
}

// In mode 1 a press is an answer and is judged at once. In mode 0 it just plays and names the
// pressed note, and judging is left to Continue or the space bar.
void CQVXTool1Ctrl::OnFretPress(WPARAM wParam) {
  int string = FretMessage::String(wParam);
  int fret = FretMessage::Fret(wParam);
  // The position comes packed in a message parameter, so it is checked before it is used for
  // tuning or drawing.
  if (!m_board || !CFretboardWnd::IsCell(string, fret)) return;
  int midi = m_tuning.GetStringNote(string) + fret;
  if (m_Mode == 1) {
    if (m_feedback) return;  // the last answer still shows
    // Takes the question's string whichever string was pressed, so the fret alone decides and the
    // mark appears on the asked string.
    m_answer = CScaleNote(m_question.m_string, fret, midi, "", 0, 0);
    bool right = IsAnswerCorrect();
    if (right) m_board->DrawScaleNote(m_question, 0, kBlack);
    else m_board->DrawNote(m_question.m_string, fret, "", kWrong, kWhite);
    // A right answer sounds the question's pitch even if another string was pressed. The number is
    // kept so that the release turns off the same note.
    m_pressSounding = right ? m_question.m_midi : midi;
    ModuleOutput().PlayNote(static_cast<short>(m_pressSounding), TRUE, 0);
    ShowThenAskAgain();
    return;
  }
  m_pressSounding = midi;
  ModuleOutput().PlayNote(static_cast<short>(midi), TRUE, 0);
  m_board->DrawNote(string, fret, m_tuning.GetNoteName(string, fret, 0), 0, kBlack);
  m_answer = CScaleNote(string, fret, midi, "", 0, 0);
}

void CQVXTool1Ctrl::OnFretRelease(WPARAM wParam) {
  int string = FretMessage::String(wParam);
  int fret = FretMessage::Fret(wParam);
  if (!m_board || !CFretboardWnd::IsCell(string, fret)) return;
  // The note the press turned on goes off (in Find Note mode that may be the question's).
  int released = m_pressSounding >= 0 ? m_pressSounding : m_tuning.GetStringNote(string) + fret;
  m_pressSounding = -1;
  ModuleOutput().PlayNote(static_cast<short>(released), FALSE, 0);
  // An answer that shows stays until its time is up, as it did while the press waited.
  if (!m_feedback) m_board->InvalidateCell(string, fret);
  // A release that belongs to a drag leaves the output open.
  if (FretMessage::Drag(wParam) == 0) ModuleOutput().Close();
}

QDialog* CQVXTool1Ctrl::CreatePropertyFrame(QWidget* parent) {
  auto* frame = new CPropertyFrame(parent, "QVXTool1 Control Properties");
  frame->AddPage(new CQVXTool1PropPage(*this));
  return frame;
}

const CDispatchInterface& CQVXTool1Ctrl::ClassInterface() {
  using Q1 = CQVXTool1Ctrl;
  using Args = const std::vector<CVariant>&;
  // Built once, on the first call, and shared by all instances, so the lambdas capture nothing and
  // receive the control as an argument. Writes go through the setters, which keeps their limits in
  // force for scripts too: a Speed of 10 is stored as 50. The names given to Persist are separate
  // from the property names; FretStart, for instance, is saved as "Fret".
  static const CDispatchInterface iface = [] {
    CDispatchInterface i("_DQVXTool1", "_DQVXTool1Events");
    CDispatchBuilder<Q1>(i)
        .Property(kShowScrollBar, "ShowScrollBar", VarType::Bool, [](Q1& q) { return CVariant::Bool(q.m_ShowScrollBar); },
                  [](Q1& q, const CVariant& v) { q.SetShowScrollBar(v.AsBool()); return S_OK; })
        .Property(kShowActionBtns, "ShowActionBtns", VarType::Bool, [](Q1& q) { return CVariant::Bool(q.m_ShowActionBtns); },
                  [](Q1& q, const CVariant& v) { q.SetShowActionBtns(v.AsBool()); return S_OK; })
        .Property(kShowAnswerBtns, "ShowAnswerBtns", VarType::Bool, [](Q1& q) { return CVariant::Bool(q.m_ShowAnswerBtns); },
                  [](Q1& q, const CVariant& v) { q.SetShowAnswerBtns(v.AsBool()); return S_OK; })
        .Property(kMode, "Mode", VarType::I2, [](Q1& q) { return CVariant::I2(q.m_Mode); },
                  [](Q1& q, const CVariant& v) { q.SetMode(v.AsI2()); return S_OK; })
        .Property(kSpeed, "Speed", VarType::I2, [](Q1& q) { return CVariant::I2(q.m_Speed); },
                  [](Q1& q, const CVariant& v) { q.SetSpeed(v.AsI2()); return S_OK; })
        .Property(kShowAccidentalBtns, "ShowAccidentalBtns", VarType::Bool,
                  [](Q1& q) { return CVariant::Bool(q.m_ShowAccidentalBtns); },
                  [](Q1& q, const CVariant& v) { q.SetShowAccidentalBtns(v.AsBool()); return S_OK; })
        .Property(kQuestionCount, "QuestionCount", VarType::I2, [](Q1& q) { return CVariant::I2(q.m_QuestionCount); },
                  [](Q1& q, const CVariant& v) { q.SetQuestionCount(v.AsI2()); return S_OK; })
        .Property(kNotes, "Notes", VarType::BStr, [](Q1& q) { return CVariant::Str(q.m_Notes); },
                  [](Q1& q, const CVariant& v) { q.SetNotes(v.AsStr()); return S_OK; })
        .Property(kFretStart, "FretStart", VarType::I2, [](Q1& q) { return CVariant::I2(q.m_FretStart); },
                  [](Q1& q, const CVariant& v) { q.SetFretStart(v.AsI2()); return S_OK; })
        .Property(kStrings, "Strings", VarType::BStr, [](Q1& q) { return CVariant::Str(q.m_Strings); },
                  [](Q1& q, const CVariant& v) { q.SetStrings(v.AsStr()); return S_OK; })
        .Method(kStart, "Start", VarType::Empty, {}, [](Q1& q, Args, CVariant&) { q.Start(); return S_OK; })
        .Method(kStop, "Stop", VarType::Empty, {}, [](Q1& q, Args, CVariant&) { q.Stop(); return S_OK; })
        .Property(DISPID_HWND, "hWnd", VarType::I4, [](Q1&) { return CVariant::I4(0); })
        .Method(DISPID_ABOUTBOX, "AboutBox", VarType::Empty, {}, [](Q1& q, Args, CVariant&) { q.AboutBox(); return S_OK; })
        .Event(kCorrectAnsEvent, "CorrectAns", {{"nString", VarType::I2}, {"NoteName", VarType::BStr}})
        .Event(kIncorrectAnsEvent, "IncorrectAns", {{"nString", VarType::I2}, {"NoteName", VarType::BStr}})
        .Event(kActionEvent, "Action", {{"State", VarType::I2}})
        .Persist("ScrollBar", kShowScrollBar)
        .Persist("Action Buttons", kShowActionBtns)
        .Persist("Answer Buttons", kShowAnswerBtns)
        .Persist("Accidental Buttons", kShowAccidentalBtns)
        .Persist("Mode", kMode)
        .Persist("Speed", kSpeed)
        .Persist("Questions", kQuestionCount)
        .Persist("Strings", kStrings)
        .Persist("Notes", kNotes)
        .Persist("Fret", kFretStart);
    return i;
  }();
  return iface;
}

// --- the property page ---

CQVXTool1PropPage::CQVXTool1PropPage(CQVXTool1Ctrl& control) : CPropertyPageWnd("General"), m_control(control) {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Mode:", this), 0, 0);
  m_nameNote = new QRadioButton("Name Note", this);
  m_findNote = new QRadioButton("Find Note", this);
  layout->addWidget(m_nameNote, 1, 0);
  layout->addWidget(m_findNote, 2, 0);
  layout->addWidget(new QLabel("Starting Fret", this), 0, 1);
  m_fret = new QSpinBox(this);
  m_fret->setRange(0, 20);
  layout->addWidget(m_fret, 1, 1);
  m_accidentals = new QCheckBox("Show Acc. Buttons", this);
  layout->addWidget(m_accidentals, 2, 1);
  auto* notes = new QGroupBox("Notes Used", this);
  auto* grid = new QGridLayout(notes);
  for (int k = 0; k < 7; ++k) {
    QString letter(QChar('A' + k));
    // Makes one checkable button in the column of letter k; the rows are sharps, naturals and
    // flats from top to bottom.
    auto make = [&](const QString& text, int row) {
      auto* b = new QPushButton(text, notes);
      b->setCheckable(true);
      b->setFixedWidth(28);
      grid->addWidget(b, row, k);
      return b;
    };
    m_sharps[k] = make(letter + "#", 0);
    m_naturals[k] = make(letter, 1);
    m_flats[k] = make(letter + "b", 2);
  }
  layout->addWidget(notes, 3, 0, 1, 2);
  auto* strings = new QGroupBox("Strings Used", this);
  auto* column = new QVBoxLayout(strings);
  for (int k = 0; k < 6; ++k) {
    m_strings[k] = new QCheckBox(QStringLiteral("String %1").arg(k + 1), strings);
    column->addWidget(m_strings[k]);
  }
  layout->addWidget(strings, 0, 2, 4, 1);

  // Filled from the control.
  (control.m_Mode == 1 ? m_findNote : m_nameNote)->setChecked(true);
  // The control accepts a first fret up to 23 but this field ends at 20, so 22 shows as 20.
  m_fret->setValue(std::min<int>(control.m_FretStart, 20));
  m_accidentals->setChecked(control.m_ShowAccidentalBtns);
  for (int k = 0; k < 6; ++k) m_strings[k]->setChecked(control.m_Strings.Find(static_cast<char>('1' + k)) >= 0);
  CString text = control.m_Notes;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int k = 0; k < 7; ++k) {
    char letter = static_cast<char>('A' + k);
    // The comma is part of the search: "A" alone would also be found in "A+,", while "A," matches
    // just the natural.
    m_naturals[k]->setChecked(text.Find(std::string{letter, ','}) >= 0);
    m_sharps[k]->setChecked(text.Find(std::string{letter, '+', ','}) >= 0);
    m_flats[k]->setChecked(text.Find(std::string{letter, '-', ','}) >= 0);
  }
}

// Puts a comma after every name, the last one included, because the constructor searches for names
// with their comma. The order is by letter, then natural, sharp, flat: B flat, F sharp and A give
// "A,B-,F+,".
CString CQVXTool1PropPage::NotesText() const {
  CString text;
  for (int k = 0; k < 7; ++k) {
    char letter = static_cast<char>('A' + k);
    if (m_naturals[k]->isChecked()) text += std::string{letter, ','};
    if (m_sharps[k]->isChecked()) text += std::string{letter, '+', ','};
    if (m_flats[k]->isChecked()) text += std::string{letter, '-', ','};
  }
  return text;
}

// Strings 1, 3 and 5 give "135". With no box checked the text is empty, which SetStrings takes as
// all six strings.
CString CQVXTool1PropPage::StringsText() const {
  CString text;
  for (int k = 0; k < 6; ++k)
    if (m_strings[k]->isChecked()) text += static_cast<char>('1' + k);
  return text;
}

// The fret is checked before anything is written, so a refusal changes nothing. After that a
// setter runs only where the page and the control differ; notes and strings are compared as text
// in the form the control stores.
bool CQVXTool1PropPage::Apply() {
  int fret = m_fret->value();
  if (fret < 0 || fret > 20) {
    AfxMessageBox("Please enter an integer between 0 and 20.", MB_ICONEXCLAMATION);
    m_fret->setFocus();
    return false;
  }
  CQVXTool1Ctrl& c = m_control;
  if (fret != c.m_FretStart) c.SetFretStart(fret);
  if (StringsText() != c.m_Strings) c.SetStrings(StringsText());
  if (NotesText() != c.m_Notes) c.SetNotes(NotesText());
  if (m_accidentals->isChecked() != (c.m_ShowAccidentalBtns != 0)) c.SetShowAccidentalBtns(m_accidentals->isChecked());
  int mode = m_findNote->isChecked() ? 1 : 0;
  if (mode != c.m_Mode) c.SetMode(mode);
  return true;
}

}  // namespace qvxtools
