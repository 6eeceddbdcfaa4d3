#pragma once
// Every command id of the program, with its resource and bar ids, each named once here; this
// header includes nothing, so every layer may use it. The menu, accelerator and toolbar
// tables of res/ui name only ids that stand here (tests/res/command_ids_test.cpp checks).
// A range's First and Last name ids that have names of their own.

namespace cmd {
// Framework commands.
constexpr unsigned FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603, FileSaveAs = 57604;
constexpr unsigned FilePrintSetup = 57606, FilePrint = 57607, FilePrintDirect = 57608, FilePrintPreview = 57609;
constexpr unsigned RecentFileFirst = 57616, RecentFileLast = 57631;
constexpr unsigned EditCopy = 57634, EditCut = 57635, EditPaste = 57637, EditUndo = 57643;
constexpr unsigned EditFirst = 57632, EditLast = 57644;  // the framework's edit range
constexpr unsigned WindowArrange = 57649, WindowCascade = 57650, WindowTileHorz = 57651;
constexpr unsigned AppAbout = 57664, AppExit = 57665;
constexpr unsigned ViewToolbar = 59392, ViewStatusBar = 59393;

// Main frame.
constexpr unsigned TipOfTheDay = 120;
constexpr unsigned EnableEditing = 32771;
constexpr unsigned Metronome = 32925, CountdownTimer = 32926, ChordLibrary = 32932, Browser = 33007;
constexpr unsigned PanicButton = 32993;
constexpr unsigned OpenLesson = 33064, Options = 33067;
constexpr unsigned WebSite = 33105, WebQvxPage = 33106, WebUpdates = 33107;
constexpr unsigned ReturnToNote = 35003, StayOnSymbol = 35004;

// Toolbars shown and hidden.
constexpr unsigned FingeringBar = 32822, NoteSymbolsBar = 32823, BarSymbolsBar = 32824, NoteSelector = 32825,
                   BarSymbols2Bar = 32826, NoteSymbols2Bar = 32827, MainEditingDisabled = 32828, GraphicsBar = 32973;

// Tools: lengths, rests, dynamics, symbols, marks and graphics.
constexpr unsigned Select = 32820;
constexpr unsigned WholeNote = 32798, HalfNote = 32799, QuarterNote = 32800, EighthNote = 32801, SixteenthNote = 32802,
                   ThirtySecondNote = 32803, Triplet = 32804, Dotted = 32805;
constexpr unsigned WholeRest = 32918, HalfRest = 32919, QuarterRest = 32920, EighthRest = 32921, SixteenthRest = 32922,
                   ThirtySecondRest = 32923;
constexpr unsigned RestFirst = WholeRest, RestLast = ThirtySecondRest;
constexpr unsigned Pianississimo = 32812, Pianissimo = 32813, Piano = 32814, MezzoPiano = 32815, MezzoForte = 32816,
                   Forte = 32817, Fortissimo = 32818, Fortississimo = 32819;
constexpr unsigned DynamicsFirst = Pianississimo, DynamicsLast = Fortississimo;
constexpr unsigned BendUp = 32829, BendUpDown = 32830, BendReturn = 32831, BendDown = 32832;
constexpr unsigned BendFirst = BendUp, BendLast = BendDown;
constexpr unsigned Vibrato = 32837, Trill = 32838;
constexpr unsigned Accent = 32840, StrongAccent = 32841, Staccato = 32842, Tenuto = 32843, Tremolo1 = 32844,
                   Tremolo2 = 32845, Tremolo3 = 32846, Tremolo4 = 32847;
constexpr unsigned AccentFirst = Accent, AccentLast = Tremolo4;
constexpr unsigned Crescendo = 32853, Decrescendo = 32854, PhraseUp = 32855, PhraseDown = 32856, Fermata = 32858;
constexpr unsigned SlideUp = 32862, SlideDown = 32863, SlurUp = 32864, SlurDown = 32865;
constexpr unsigned StrokeDown = 32868, StrokeUp = 32869, PickThumb = 32870, PickMiddle = 32871, PickIndex = 32872,
                   PickRing = 32873, PickPinky = 32874, Rasgueado = 32875, FretIndex = 32876, FretMiddle = 32877,
                   FretRing = 32878, FretPinky = 32879, FretThumb = 32880, TapIndex = 32881, TapMiddle = 32882,
                   TapRing = 32883, TapPinky = 32884, TapThumb = 32885;
constexpr unsigned MarkFirst = StrokeDown, MarkLast = TapThumb;
constexpr unsigned Voices = 32888;
constexpr unsigned Text = 32913;
constexpr unsigned GraceNote = 32927, TupletSymbol = 32966;
constexpr unsigned Line = 32974, Rectangle = 32975, Ellipse = 32976;
constexpr unsigned BlankChordDiagram = 33004, FretboardDiagram = 33005;
constexpr unsigned AddChordName = 33041, BracketFirst = 33042, BracketSecond = 33043;

// Song window and its views.
constexpr unsigned PageView = 32914, FingeringView = 32916;
constexpr unsigned ShowRepeats = 32967, ShowTrackInfo = 32968, ShowPianoRoll = 32969, PianoRollView = 33059;
constexpr unsigned ToggleVoice = 33017, SpaceAccelerator = 33025;
constexpr unsigned ZoomIn = 32970, ZoomOut = 32971, ActualSize = 32972;
constexpr unsigned EditBarlines = 32915, EditNote = 32917, EditSymbol = 32952, SaveRepeat = 32955;
constexpr unsigned DeleteMeasure = 32989, InsertMeasure = 32990, PlayOneRepeat = 32996, ChangeNote = 32999;
constexpr unsigned KeySignature = 33044, Enharmonic = 33046, AutoStrum = 33083, Shuffle = 33084, ResetStems = 33085;
constexpr unsigned EditLoop = 33079, NewLoop = 33080;
// The fretboard pane's buttons.
constexpr unsigned FretUp = 1000, FretDown = 1001, LeftHand = 138, RightHand = 139;
// The page view.
constexpr unsigned PageAddMeasure = 32942, PageRemoveMeasure = 32943, SpaceEvenly = 32944, AddStave = 32945,
                   RemoveStave = 32946, EditMargins = 32947, EditTitleInfo = 32948, NextPage = 32949,
                   PreviousPage = 32950;
constexpr unsigned AlignLeft = 33026, AlignRight = 33027, AlignTop = 33028, AlignBottom = 33029,
                   CenterVertical = 33030, CenterHorizontal = 33031, SameHeight = 33032, SameWidth = 33033,
                   SameSize = 33034;
constexpr unsigned BringToFront = 33002, SendToBack = 33003;

// The song: playing, tracks, voices, editing, settings and files.
constexpr unsigned Rewind = 32773, Play = 32774, End = 32776, Stop = 32777, Record = 33103;
constexpr unsigned SongLoops = 32806, SongMetronome = 32807;
constexpr unsigned SetTuning = 32788, StandardTuning = 32903, EbTuning = 32904;
constexpr unsigned Voice1 = 32890, Voice2 = 32891, AllVoices = 32892, ShowRestsVoice1 = 32964, ShowRestsVoice2 = 32965;
constexpr unsigned TrackAdd = 33073, TrackDelete = 33091, TrackSettings = 33098, TrackSelect = 33099;
constexpr unsigned NoteCheck = 33078, StrumUp = 33081, StrumDown = 33082, AddMeasure = 33087, EditDelete = 33088,
                   SelectAll = 33095;
constexpr unsigned SongEditFirst = 33072, SongEditLast = SelectAll;  // with the framework's: enabled only while editing
constexpr unsigned PageSetup = 32956, DocumentSettings = 32994, Tempos = 33039, FileInformation = 33050;
constexpr unsigned ImportAsciiTablature = 33052, ImportMidi = 33100, ExportMidi = 33101, AttachMidi = 33102;

// The chord library window and its dialog, and the ASCII tablature import.
constexpr unsigned LibraryOpen = 32935, ChordNew = 32936, LibraryAppend = 32937, LibraryNew = 32938,
                   ChordEdit = 32939, DialogExit = 32940, LibraryInfo = 33038, ChordCopy = 33040,
                   ChordDelete = 33068;
}  // namespace cmd

// The lesson browser's commands and shortcut menu.
namespace browser {
constexpr unsigned Web = 33008, Help = 33009, Stop = 33011, Back = 33012, Forward = 33013, Start = 33015,
                   OnlineHelp = 33056;
constexpr unsigned CommandFirst = Web, CommandLast = OnlineHelp;
constexpr unsigned MenuHomePage = 35074, MenuQvxSite = 35075, MenuSongs = 35076, MenuLessons = 35077,
                   MenuOnlineHelp = 35078, MenuUpdates = 35079, MenuWhatsNew = 35080, MenuLast = 35099;
}  // namespace browser

namespace res {
constexpr unsigned MainFrame = 128;  // main frame menu, accelerators, title, main toolbar
constexpr unsigned SongTemplate = 129;
constexpr unsigned StringOleInitFailed = 100;
constexpr unsigned StringDate = 116, StringTime = 117;
constexpr unsigned StringTipItem = 121, StringHelpMenu = 125;
constexpr unsigned TabEditBar = 141, MainEditingBar = 152, DynamicsBar = 156, NotesBar = 158, Notes2Bar = 160,
                   BarSymbols1Bar = 165, FingeringsBar = 167, GraphicsBarRes = 240;
constexpr unsigned IndicatorEditing = 59142;  // the "EDITING" status pane
}  // namespace res

// Control bar ids of the nine toolbars.
namespace bar {
constexpr unsigned Main = 59392, TabEdit = 59618, MainEditing = 59617, Dynamics = 59616, Notes = 59622, Notes2 = 59623,
                   BarSymbols1 = 59619, Graphics = 59621, Fingerings = 59620;
}  // namespace bar
