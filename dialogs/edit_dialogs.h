#pragma once
// Opening the editing dialogs: what the score's menus and tools call, and the hooks through
// which the song's symbols open their own dialogs. Each runs modally and writes into the
// song only when the user confirms.
#include <QPoint>
#include <optional>

#include "platform/core/bytestring.h"

class CBarInfo2;
class CKeySignature;
class CNote2;
class CQVXRepeat;
class QWidget;

namespace EditDialogs {
// The symbols' edit hooks: grace notes, bend marks, text boxes, lines and shapes, and the
// labels of fretboard-diagram dots.
void InstallHooks();

// The bar's sheet, opened on page 0 (barlines) or 1 (time signature); true after OK.
bool EditBar(CBarInfo2& bar, int page, QWidget* parent = nullptr);
// The note's sheet on page 0 (bend), 1 (slide) or 2 (information); true after OK.
bool EditNote(CNote2& note, int page, QWidget* parent = nullptr);
// The bend amount to print above a new bend mark (0-6).
int ChooseBendAmount(QWidget* parent = nullptr);
// The key signature; true (key changed in place) after OK.
bool ChooseKeySignature(CKeySignature& key, QWidget* parent = nullptr);
// A fret from the popup at a screen point, or -1.
int PickFret(QPoint screen, QWidget* parent = nullptr);
// A loop's title and description; true (loop changed) after OK.
bool EditLoop(CQVXRepeat& loop, QWidget* parent = nullptr);
// One line of input under a prompt; nothing when cancelled.
std::optional<CString> AskInput(const CString& prompt, const CString& initial, QWidget* parent = nullptr);
// The text import dialog.
void ImportTextTablature(QWidget* parent = nullptr);
}  // namespace EditDialogs
