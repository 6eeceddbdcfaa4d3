/*
 * Hands out the song's own font when it has been created, otherwise one built in the caller's
 * CFont.
 */
#include "model/track_fonts.h"

#include "platform/gdi/gdi_objects.h"

// The result may point at local, so local must outlive its use.
CFont* SongFont(ISongFonts* fonts, ISongFonts::FontIndex index, CFont& local) {
  if (fonts && fonts->GetFont(index).IsCreated()) return &fonts->GetFont(index);
  LOGFONT lf = GetMusicLogFont();
  lf.lfHeight = ISongFonts::kFontHeights[index];
  if (index == ISongFonts::kFontTextItalic) {
    lf.SetFaceName("Times New Roman");
    lf.lfItalic = 1;
  }
  local.CreateFontIndirect(&lf);
  return &local;
}

CFont* SongFont(CQVX20Doc* doc, ISongFonts::FontIndex index, CFont& local) {
  return SongFont(SongFontsOf(doc), index, local);
}
