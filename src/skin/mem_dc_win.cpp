/*
 * Double-buffered painting: the constructor sets up an off-screen bitmap covering the rectangle,
 * and the destructor copies it to the target and frees it. Printing targets, empty rectangles and
 * failed allocations make the object draw into the target directly.
 */
#include "skin/mem_dc_win.h"

namespace {

bool IsPrinting(HDC dc) {
    return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER || GetObjectType(dc) == OBJ_ENHMETADC;
}

}  // namespace

CMyMemDC::CMyMemDC(HDC target, const RECT& rect, bool copyTargetContent) : target_(target), rect_(rect) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // A raster printer, a metafile, or a zero or negative width or height gets no bitmap; dc_ is
    // then the target itself.
    if (IsPrinting(target) || w <= 0 || h <= 0) {
        direct_ = true;
        dc_ = target;
        return;
    }
    dc_ = CreateCompatibleDC(target);
    bitmap_ = dc_ ? CreateCompatibleBitmap(target, w, h) : nullptr;
    if (!bitmap_) {
        if (dc_) DeleteDC(dc_);
        direct_ = true;
        dc_ = target;
        return;
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    // Moves the origin so target coordinates land in the bitmap: for the rectangle 10,20 to
    // 110,70, drawing at (10,20) fills bitmap pixel (0,0) of its 100 by 50.
    SetWindowOrgEx(dc_, rect.left, rect.top, nullptr);
    if (copyTargetContent) BitBlt(dc_, rect.left, rect.top, w, h, target, rect.left, rect.top, SRCCOPY);
}

CMyMemDC::~CMyMemDC() {
    if (direct_) return;
    BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, dc_, rect_.left,
           rect_.top, SRCCOPY);
    // The old bitmap goes back in first, because a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}
