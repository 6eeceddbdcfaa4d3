/*
 * Gives numbers to the program's commands, to its resources and strings, and to its toolbars, with
 * a namespace for each group. The frame's command map binds handlers to single commands or to a
 * whole range from a first to a last id, so the values inside such a range must stay consecutive.
 * A toolbar has two numbers: the one in res names the resource to load, the one in bar the control
 * bar made from it.
 */
#pragma once
// Command, string and resource ids of the program.
#include "platform/core/types.h"

namespace cmd {
// Framework commands.
constexpr UINT FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603, FileSaveAs = 57604;
constexpr UINT FilePrintSetup = 57606, FilePrint = 57607, FilePrintDirect = 57608, FilePrintPreview = 57609;
constexpr UINT AppExit = 57665, AppAbout = 57664;
constexpr UINT EditCut = 57635, EditCopy = 57634, EditPaste = 57637, EditUndo = 57643;
constexpr UINT WindowCascade = 57650, WindowTileHorz = 57651, WindowArrange = 57649;
constexpr UINT ViewToolbar = 59392, ViewStatusBar = 59393;
// Sixteen consecutive ids: file i of the recent list gets RecentFileFirst + i, so index 2 is
// 57618.
constexpr UINT RecentFileFirst = 57616, RecentFileLast = 57631;

// The program's own.
constexpr UINT TipOfTheDay = 120;
constexpr UINT EnableEditing = 32771;
constexpr UINT Rewind = 32773, Play = 32774, End = 32776, Stop = 32777;
// The frame handles WholeNote to ThirtySecondNote as one range and updates the check marks of
// WholeNote to Dotted as another, so these eight must stay consecutive.
constexpr UINT WholeNote = 32798, HalfNote = 32799, QuarterNote = 32800, EighthNote = 32801, SixteenthNote = 32802,
               ThirtySecondNote = 32803, Triplet = 32804, Dotted = 32805;
constexpr UINT DynamicsFirst = 32812, DynamicsLast = 32819;
constexpr UINT Select = 32820;
constexpr UINT FingeringBar = 32822, NoteSymbolsBar = 32823, BarSymbolsBar = 32824, NoteSelector = 32825,
               BarSymbols2Bar = 32826, NoteSymbols2Bar = 32827, MainEditingDisabled = 32828, GraphicsBar = 32973;
constexpr UINT BendFirst = 32829, BendLast = 32832;
constexpr UINT Vibrato = 32837, Trill = 32838;
constexpr UINT AccentFirst = 32840, AccentLast = 32847;
constexpr UINT Crescendo = 32853, Decrescendo = 32854, PhraseUp = 32855, PhraseDown = 32856, Fermata = 32858;
constexpr UINT SlideUp = 32862, SlideDown = 32863, SlurUp = 32864, SlurDown = 32865;
// The mark range shares values with named commands: it begins at StrokeDown and ends at TapThumb.
// Both names of one value cannot be cases of the same switch.
constexpr UINT StrokeDown = 32868, StrokeUp = 32869, MarkFirst = 32868, MarkLast = 32885;
constexpr UINT FretThumb = 32880, TapIndex = 32881, TapThumb = 32885;
constexpr UINT Voices = 32888;
constexpr UINT Text = 32913;
constexpr UINT RestFirst = 32918, RestLast = 32923;
constexpr UINT SongMetronome = 32807, SongLoops = 32806, PianoRollView = 33059;
constexpr UINT Metronome = 32925, CountdownTimer = 32926, GraceNote = 32927, ChordLibrary = 32932;
constexpr UINT TupletSymbol = 32966;
constexpr UINT ShowRepeats = 32967, ShowTrackInfo = 32968;
constexpr UINT Line = 32974, Rectangle = 32975, Ellipse = 32976;
constexpr UINT PanicButton = 32993;
constexpr UINT BlankChordDiagram = 33004, FretboardDiagram = 33005;
constexpr UINT Browser = 33007;
constexpr UINT AddChordName = 33041, BracketFirst = 33042, BracketSecond = 33043;
constexpr UINT OpenLesson = 33064, Options = 33067;
constexpr UINT WebSite = 33105, WebQvxPage = 33106, WebUpdates = 33107;
constexpr UINT AddMeasure = 33087, EditDelete = 33088;
constexpr UINT ImportMidi = 33100;
constexpr UINT ReturnToNote = 35003, StayOnSymbol = 35004;
}  // namespace cmd

namespace res {
constexpr UINT MainFrame = 128;   // main frame menu, accelerators, title, main toolbar
constexpr UINT SongTemplate = 129;
constexpr UINT StringOleInitFailed = 100;
constexpr UINT StringDate = 116, StringTime = 117;
constexpr UINT StringTipItem = 121, StringHelpMenu = 125;
constexpr UINT TabEditBar = 141, MainEditingBar = 152, DynamicsBar = 156, NotesBar = 158, Notes2Bar = 160,
               BarSymbols1Bar = 165, FingeringsBar = 167, GraphicsBarRes = 240;
}  // namespace res

// Control bar ids of the nine toolbars.
namespace bar {
// Main has the same value as cmd::ViewToolbar.
constexpr UINT Main = 59392, TabEdit = 59618, MainEditing = 59617, Dynamics = 59616, Notes = 59622, Notes2 = 59623,
               BarSymbols1 = 59619, Graphics = 59621, Fingerings = 59620;
}  // namespace bar
