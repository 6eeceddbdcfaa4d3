#pragma once
// The song's music fonts as the track and event drawings select them: the song's own font
// of a size, or, without a song, one made like it.
class CFont;
class CQVX20Doc;

// The fonts a song keeps for its drawings: a text font and six sizes of the music font.
// The document implements it.
class ISongFonts {
public:
  enum FontIndex { kFontTextItalic, kFontMusic400, kFontMusic340, kFontMusic460, kFontMusic320, kFontMusic180,
                   kFontMusic240, kFontCount };
  static constexpr int kFontHeights[kFontCount] = {-180, -400, -340, -460, -320, -180, -240};

  virtual ~ISongFonts() = default;
  // Not created in a scratch song.
  virtual CFont& GetFont(FontIndex index) = 0;
};

// The fonts of the song a part belongs to; null for no song. Defined with the document.
ISongFonts* SongFontsOf(CQVX20Doc* doc);

// local holds the font made when the song has none.
CFont* SongFont(ISongFonts* fonts, ISongFonts::FontIndex index, CFont& local);
CFont* SongFont(CQVX20Doc* doc, ISongFonts::FontIndex index, CFont& local);
