#pragma once
// Printing a song's pages as the page view shows them: the headings on the first page,
// "Page %d" on the others, each page's staves and symbols, at the song's print scale.
// The score view and the page view both print through here.
#include <string>
#include <utility>
#include <vector>

class CDC;
class CNote2;
class CQVX20Doc;
class QPageSize;
class QPrinter;
class QWidget;

// While it lives the selected events' notes show unselected (pages print plainly); each
// note's own mark comes back when it goes, also when printing is given up half way.
class CPrintSelectionHider {
public:
  explicit CPrintSelectionHider(CQVX20Doc& doc);
  ~CPrintSelectionHider();
  CPrintSelectionHider(const CPrintSelectionHider&) = delete;
  CPrintSelectionHider& operator=(const CPrintSelectionHider&) = delete;

private:
  std::vector<std::pair<CNote2*, int>> m_marks;
};

// The song's print scale in percent; 0 (a damaged file) prints at full size.
int SongPrintScale(const CQVX20Doc& doc);
// The paper the song's pages are laid out for: its page size at its print scale.
QPageSize SongPaperSize(const CQVX20Doc& doc);
// Gives the printer that paper, upright unless it is wider than high.
void UseSongPaper(QPrinter& printer, const CQVX20Doc& doc);
// Page `page` (0-based) on a printer DC of dpi dots per inch.
void PrintSongPage(CDC* dc, CQVX20Doc& doc, int dpi, int page);
// Pages first..last (0-based, limited to the song's); selected notes print unmarked.
void PrintSongPages(CQVX20Doc& doc, QPrinter* printer, int first, int last);
// The print dialog, then the chosen pages ("current page" is currentPage).
void RunSongPrintDialog(CQVX20Doc& doc, QWidget* parent, int currentPage);
void RunSongPrintPreview(CQVX20Doc& doc, QWidget* parent);
// Every page into a PDF file; false when it could not be written.
bool PrintSongToPdf(CQVX20Doc& doc, const std::string& path);
