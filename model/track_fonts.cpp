#include "model/track_fonts.h"

CFont* SongFont(CQVX20Doc* doc, CQVX20Doc::FontIndex index, CFont& local) {
  if (doc && doc->GetFont(index).IsCreated()) return &doc->GetFont(index);
  LOGFONT lf = GetMusicLogFont();
  lf.lfHeight = CQVX20Doc::kFontHeights[index];
  if (index == CQVX20Doc::kFontTextItalic) {
    lf.SetFaceName("Times New Roman");
    lf.lfItalic = 1;
  }
  local.CreateFontIndirect(&lf);
  return &local;
}
