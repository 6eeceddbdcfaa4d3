#pragma once
// Points, sizes and rectangles with Windows semantics: right and bottom are exclusive,
// rectangles may be unnormalised, and Width/Height may be negative.
#include <algorithm>
#include <cstdint>

// The largest coordinate, size or margin a value read from a file or a payload keeps, in
// either direction (in twips, over 700 inches): sums and differences of a few of them stay
// far inside the int range.
constexpr int kMaxReadCoordinate = 1 << 20;
constexpr int BoundReadCoordinate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxReadCoordinate, kMaxReadCoordinate));
}

struct CSize {
  int cx = 0, cy = 0;
  constexpr CSize() = default;
  constexpr CSize(int x, int y) : cx(x), cy(y) {}
  constexpr bool operator==(const CSize&) const = default;
  constexpr CSize operator+(CSize o) const { return {cx + o.cx, cy + o.cy}; }
  constexpr CSize operator-(CSize o) const { return {cx - o.cx, cy - o.cy}; }
  constexpr CSize operator-() const { return {-cx, -cy}; }
};

struct CPoint {
  int x = 0, y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(int px, int py) : x(px), y(py) {}
  constexpr bool operator==(const CPoint&) const = default;
  constexpr void Offset(int dx, int dy) { x += dx; y += dy; }
  constexpr void Offset(CSize s) { x += s.cx; y += s.cy; }
  constexpr CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
  constexpr CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
  constexpr CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
  constexpr CPoint& operator+=(CSize s) { Offset(s); return *this; }
  constexpr CPoint& operator-=(CSize s) { x -= s.cx; y -= s.cy; return *this; }
};

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr CRect(CPoint tl, CPoint br) : left(tl.x), top(tl.y), right(br.x), bottom(br.y) {}
  constexpr CRect(CPoint tl, CSize s) : left(tl.x), top(tl.y), right(tl.x + s.cx), bottom(tl.y + s.cy) {}
  constexpr bool operator==(const CRect&) const = default;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr CSize Size() const { return {Width(), Height()}; }
  constexpr CPoint TopLeft() const { return {left, top}; }
  constexpr CPoint BottomRight() const { return {right, bottom}; }
  constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Empty when width or height is zero or negative.
  constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // True when the point lies inside; an unnormalised rectangle contains nothing.
  constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  constexpr void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  constexpr void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  constexpr void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  constexpr void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  constexpr void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  constexpr void OffsetRect(CSize s) { OffsetRect(s.cx, s.cy); }
  constexpr void OffsetRect(CPoint p) { OffsetRect(p.x, p.y); }
  // Both set the result from a and b; an empty input does not take part in a union, and
  // an empty intersection leaves the null rectangle. Return whether the result is non-empty.
  constexpr bool UnionRect(const CRect& a, const CRect& b) {
    if (a.IsRectEmpty() && b.IsRectEmpty()) { SetRectEmpty(); return false; }
    if (a.IsRectEmpty()) { *this = b; return true; }
    if (b.IsRectEmpty()) { *this = a; return true; }
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
    return true;
  }
  constexpr bool IntersectRect(const CRect& a, const CRect& b) {
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) { SetRectEmpty(); return false; }
    *this = r;
    return true;
  }
  constexpr CRect& operator|=(const CRect& o) { UnionRect(*this, o); return *this; }
  constexpr CRect& operator&=(const CRect& o) { IntersectRect(*this, o); return *this; }
};
