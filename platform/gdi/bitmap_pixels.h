#pragma once
// The pixels behind a CBitmap.
#include <QImage>

class CBitmapPixels {
public:
  QImage image;
};
