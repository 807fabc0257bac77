/*
 * Keeps an off-screen back buffer that the controls draw into and copies parts of it to the window
 * on request. The base class composes the background picture, CreateBackBuffer then makes a buffer
 * of the same size filled with it, and erasing means copying the background back over a rectangle.
 * Text is drawn with GDI through short-lived memory contexts, after which Invalidate and Update
 * ask the window to repaint and Paint does the copy. MakeRegion works apart from this flow and
 * turns the background's mask into the window's shape. Compose has to come before
 * CreateBackBuffer, which fails without a background.
 */
#include "window/Win32WindowSurface.h"

#include "ThemeLimits.h"
#include "gfx/Win32Bitmap.h"

#include <algorithm>
#include <vector>

namespace {

RECT ToRect(const SkinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A memory context with the back buffer selected, released with the scope.
class BufferDc {
public:
    // A GDI bitmap can be selected into only one context at a time, so two of these for the same
    // buffer must not overlap in time.
    explicit BufferDc(const Win32Bitmap* buffer) : dc_(CreateCompatibleDC(nullptr))
    {
        old_ = SelectObject(dc_, buffer->GetImage());
    }
    ~BufferDc()
    {
        // The buffer's bitmap has to leave the context before the context is deleted, or it stays
        // tied up and cannot be selected elsewhere.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    // A copy would restore and delete the same context a second time.
    BufferDc(const BufferDc&) = delete;
    BufferDc& operator=(const BufferDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

Win32WindowSurface::~Win32WindowSurface() { delete backBuffer_; }

// MakeRegion casts background_ to Win32Bitmap without a check, so bitmaps that can end up there
// have to be of this type.
Bitmap* Win32WindowSurface::NewBitmap(int width, int height, const std::string& name)
{
    return new Win32Bitmap(width, height, name);
}

int Win32WindowSurface::Compose(std::vector<Panel*>& panels)
{
    int result = WindowSurface::Compose(panels);
    // A buffer that already exists gets the fresh background over rect_ at the same place. On the
    // first call there is none yet, and CreateBackBuffer does the filling.
    if (backBuffer_ && background_)
        backBuffer_->CopyFrom(*background_, SkinPoint{rect_.left, rect_.top}, rect_);
    return result;
}

// Returns 0 on success and 2 when there is no background or the image cannot be made. After a 2
// backBuffer_ is null, and the drawing methods then do nothing. The old buffer is deleted first,
// so a pointer from an earlier GetBackBuffer no longer holds.
int Win32WindowSurface::CreateBackBuffer()
{
    delete backBuffer_;
    backBuffer_ = nullptr;
    if (!background_)
        return 2;
    SkinPoint size;
    background_->GetSize(size);
    backBuffer_ = new Win32Bitmap(size.x, size.y, "DoubleBuffer");
    if (!backBuffer_->GetImage()) {
        delete backBuffer_;
        backBuffer_ = nullptr;
        return 2;
    }
    backBuffer_->CopyFrom(*background_, SkinPoint{0, 0}, SkinRect{0, 0, size.x, size.y});
    return 0;
}

void Win32WindowSurface::EraseRect(const SkinRect& rect)
{
    if (backBuffer_ && background_)
        backBuffer_->CopyFrom(*background_, SkinPoint{rect.left, rect.top}, rect);
}

// The text's font selected into the back buffer's context, and the box the
// text is drawn in: the control's rectangle grown by the font's leading.
class Win32WindowSurface::TextDc {
public:
    // Takes over the font and deletes it at the end of the scope. With a rectangle from top 10 to
    // bottom 22, an internal leading of 3 and an external leading of 1, the box runs from 7 to 24.
    TextDc(const Win32Bitmap* buffer, HFONT font, const SkinRect& rect) : dc(buffer), font_(font)
    {
        old_ = SelectObject(dc, font_);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        box = RECT{rect.left, rect.top - metrics.tmInternalLeading, rect.right,
                   rect.bottom + metrics.tmInternalLeading - metrics.tmExternalLeading};
    }
    ~TextDc()
    {
        // The font must be out of the context before it is deleted. The context is still there,
        // because the member dc is destroyed only after this body has run.
        SelectObject(dc, old_);
        DeleteObject(font_);
    }
    TextDc(const TextDc&) = delete;
    TextDc& operator=(const TextDc&) = delete;
    // Measures with the font selected by the constructor, so the width fits what this context
    // draws.
    int Width(const std::string& text)
    {
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
        return int(extent.cx);
    }

    BufferDc dc;
    RECT box;

private:
    HFONT font_;
    HGDIOBJ old_;
};

HFONT Win32WindowSurface::MakeFont(int height, const std::string& face, bool bold, bool italic, bool underline) const
{
    LOGFONTA font{};
    // A negative height asks GDI for the character height without the internal leading, where a
    // positive one would mean the whole cell. Out-of-range heights are clamped, and 0 lets GDI
    // pick its default size.
    font.lfHeight = -std::clamp(height, 0, theme_limits::kMaxTextHeight);
    font.lfWeight = bold ? 700 : 400;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    // A longer face name is cut to fit LF_FACESIZE, terminator included.
    lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

// Returns how many pixels the text is too wide for the rectangle: with left 10, right 100 and a
// text width of 120 that is 30. Text that fits gives 0, as does a missing buffer.
int Win32WindowSurface::DrawText(int height, const SkinRect& rect, const std::string& value, int align,
                                 const std::string& face, const SkinColor& textColor, const SkinColor& backColor,
                                 bool bold, bool italic, bool underline)
{
    if (!backBuffer_)
        return 0;
    EraseRect(rect);
    int width;
    {
        // The inner block ends the context before Update, because a paint caused by Update selects
        // the same bitmap into a context of its own.
        TextDc text(backBuffer_, MakeFont(height, face, bold, italic, underline), rect);
        // Black as the background colour means no background: the erased picture shows through
        // behind the letters.
        if (!backColor.IsBlack()) {
            SetBkMode(text.dc, OPAQUE);
            SetBkColor(text.dc, backColor.Ref());
        } else {
            SetBkMode(text.dc, TRANSPARENT);
        }
        SetTextColor(text.dc, textColor.Ref());
        // The box reaches above and below the control by the font's leading:
        // an opaque background would be painted there, outside the control.
        IntersectClipRect(text.dc, rect.left, rect.top, rect.right, rect.bottom);
        // DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter.
        UINT format = (align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT) | DT_NOPREFIX;
        ::DrawTextA(text.dc, value.c_str(), int(value.size()), &text.box, format);
        width = text.Width(value);
    }
    Invalidate(rect);
    Update();
    return std::max(0, rect.left + width - rect.right);
}

// Returns 0 when the text was drawn. An offset beyond one period draws nothing and returns the
// negative excess: a text 100 wide has a period of 120, so offset 125 gives -5.
int Win32WindowSurface::DrawScrollingText(int height, const SkinRect& rect, const std::string& value, int offset,
                                          const std::string& face, const SkinColor& textColor, bool bold,
                                          bool italic, bool underline)
{
    if (!backBuffer_)
        return 0;
    EraseRect(rect);
    int result = 0;
    {
        TextDc text(backBuffer_, MakeFont(height, face, bold, italic, underline), rect);
        int period = text.Width(value) + 20;
        if (period < offset) {
            result = period - offset;
        } else {
            // Only what was erased is drawn on: the text's box reaches above
            // and below the control by the font's leading.
            RECT clip = ToRect(rect);
            IntersectRect(&clip, &clip, &text.box);
            SetBkMode(text.dc, TRANSPARENT);
            SetTextColor(text.dc, textColor.Ref());
            int top = text.box.top;
            ExtTextOutA(text.dc, rect.left - offset, top, ETO_CLIPPED, &clip, value.c_str(), UINT(value.size()),
                        nullptr);
            // A second copy follows 20 pixels behind the first, so the text seems to run round.
            // With left 10, right 90, width 100 and offset 90, the first copy ends at 20 and the
            // second starts at 40.
            if (rect.left + period - offset < rect.right)
                ExtTextOutA(text.dc, rect.left + period - offset, top, ETO_CLIPPED, &clip, value.c_str(),
                            UINT(value.size()), nullptr);
        }
    }
    // With an offset out of range the buffer holds only the erased rectangle, and this call does
    // not ask for it to be shown.
    if (result == 0) {
        Invalidate(rect);
        Update();
    }
    return result;
}

int Win32WindowSurface::Invalidate(const SkinRect& rect)
{
    // InvalidateRect with a null window would invalidate every window on the screen, hence the
    // early return with 30.
    if (!window_)
        return 30;
    RECT r = ToRect(rect);
    InvalidateRect(window_, &r, FALSE);
    return 0;
}

int Win32WindowSurface::Update()
{
    if (!window_)
        return 30;
    // UpdateWindow sends the paint message at once instead of leaving it to the queue. While
    // suspendFlush_ is set the invalid area just stays pending, and the result is still 0.
    if (!suspendFlush_)
        UpdateWindow(window_);
    return 0;
}

void Win32WindowSurface::Blit(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect)
{
    if (backBuffer_)
        backBuffer_->CopyFrom(bitmap, srcPoint, dstRect);
}

void Win32WindowSurface::BlitTransparent(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect)
{
    if (backBuffer_)
        backBuffer_->DrawTransparent(bitmap, srcPoint, dstRect);
}

void Win32WindowSurface::Paint(HDC dc, const RECT& rect)
{
    if (!backBuffer_)
        return;
    HPALETTE oldPalette = nullptr;
    // Only a palette device needs the palette realised. The previous one is selected back at the
    // end, so the caller gets its context as it was.
    if (palette_ && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPalette = SelectPalette(dc, palette_, FALSE);
        RealizePalette(dc);
    }
    // Finishes the drawing calls GDI has batched on this thread before the buffer is read.
    GdiFlush();
    BufferDc source(backBuffer_);
    BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, rect.left, rect.top,
           SRCCOPY);
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
}

// The caller owns the returned region. In the mask a set bit is transparent, and the leftmost
// pixel of each byte is its highest bit. The byte 0xE3 (11100011) thus gives one run from x 3 up
// to, not including, 6.
HRGN Win32WindowSurface::MakeRegion() const
{
    const Win32Bitmap* mask = static_cast<const Win32Bitmap*>(background_);
    if (!mask || !mask->GetMask())
        return nullptr;
    // The opaque runs of each row; a row whose runs equal the row above's
    // makes that band one row taller instead of adding rectangles, as the
    // system's region merges them.
    std::vector<RECT> runs;
    size_t band = 0;  // where the rectangles of the row above start
    const int width = mask->Width();
    for (int y = 0; y < mask->Height(); ++y) {
        const uint8_t* row = mask->MaskRow(y);
        const size_t rowStart = runs.size();
        int x = 0;
        while (x < width) {
            // Skip transparent (set) bits a byte at a time where possible.
            if ((x & 7) == 0 && row[x >> 3] == 0xFF) {
                // This may step past width when the last byte is partly used, which does no harm,
                // as no run is open here.
                x += 8;
                continue;
            }
            if ((row[x >> 3] >> (7 - (x & 7))) & 1) {
                ++x;
                continue;
            }
            int start = x;
            while (x < width) {
                // Inside a run the whole byte must lie within the width, since x becomes the run's
                // right edge. With width 12 the byte at 8 is taken pixel by pixel and the run ends
                // at 12.
                if ((x & 7) == 0 && row[x >> 3] == 0 && x + 8 <= width) {
                    x += 8;
                    continue;
                }
                if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                    break;
                ++x;
            }
            runs.push_back(RECT{start, y, x, y + 1});
        }
        const size_t count = runs.size() - rowStart;
        // The band above holds rowStart - band rectangles, and only an equal number with equal
        // edges can merge. Five rows that each have the run 3 to 6 end as one rectangle five rows
        // high.
        bool same = y > 0 && rowStart - band == count;
        for (size_t i = 0; same && i < count; ++i)
            same = runs[band + i].left == runs[rowStart + i].left && runs[band + i].right == runs[rowStart + i].right;
        if (same) {
            runs.resize(rowStart);
            for (size_t i = band; i < rowStart; ++i)
                runs[i].bottom = y + 1;
        } else {
            // A row without runs also starts a new, empty band, so equal rows on either side of a
            // gap are not joined.
            band = rowStart;
        }
        // Too fine a shape: the window keeps its rectangle and shows every
        // pixel of its picture.
        if (runs.size() > size_t(theme_limits::kMaxShapeRects))
            return nullptr;
    }
    // ExtCreateRegion reads a header followed directly by the rectangles, here in scan order from
    // top to bottom and left to right.
    std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    RGNDATA* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = DWORD(runs.size());
    region->rdh.nRgnSize = DWORD(runs.size() * sizeof(RECT));
    region->rdh.rcBound = RECT{0, 0, mask->Width(), mask->Height()};
    std::copy(runs.begin(), runs.end(), reinterpret_cast<RECT*>(region->Buffer));
    return ExtCreateRegion(nullptr, DWORD(data.size()), region);
}
