/*
 * Fills a CBitmap with 32-bit pixels, either blank white or read from an image file. Success puts
 * a new shared pixel block in m_pixels and sets m_created; failure returns FALSE and leaves the
 * earlier pixels in place. LoadBitmap asks the installed resolver for a path and then takes the
 * file route.
 */
#include "platform/gdi/bitmap_pixels.h"
#include "platform/gdi/gdi_objects.h"

#include <QString>

CBitmap::CBitmap() : CGdiObject(Kind::Bitmap) {}
CBitmap::~CBitmap() = default;

// dc has no influence, because CreateBitmap uses one fixed pixel format.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) { return CreateBitmap(width, height); }

BOOL CBitmap::CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return FALSE;
  auto px = std::make_shared<CBitmapPixels>();
  px->image = QImage(width, height, QImage::Format_RGB32);
  px->image.fill(Qt::white);
  m_pixels = px;
  m_created = true;
  return TRUE;
}

BOOL CBitmap::LoadBitmapFile(const std::string& path) {
  QImage img(QString::fromStdString(path));
  if (img.isNull()) return FALSE;
  auto px = std::make_shared<CBitmapPixels>();
  px->image = img.convertToFormat(QImage::Format_RGB32);
  m_pixels = px;
  m_created = true;
  return TRUE;
}

namespace {

std::function<std::string(UINT)>& Resolver() {
  static std::function<std::string(UINT)> resolver;
  return resolver;
}

}  // namespace

void CBitmap::SetResourceResolver(std::function<std::string(UINT)> resolver) { Resolver() = std::move(resolver); }

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  if (!Resolver()) return FALSE;
  std::string path = Resolver()(resourceId);
  return !path.empty() && LoadBitmapFile(path);
}

CSize CBitmap::GetBitmapDimension() const {
  if (!m_pixels) return CSize();
  return CSize(m_pixels->image.width(), m_pixels->image.height());
}
