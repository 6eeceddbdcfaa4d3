#pragma once
// The pictures of the start-up dialogs, drawn by the program itself.
#include <QPixmap>

namespace DialogArt {
// The bulb of the tip of the day (40 by 53).
QPixmap Bulb();
// The start-up chooser's background tile (100 by 100).
QPixmap ChooserTile();
// The chooser's button pictures (64 by 48).
QPixmap NewSongPicture();
QPixmap OpenFilePicture();
QPixmap LessonsPicture();
}  // namespace DialogArt
