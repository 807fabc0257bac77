/*
 * Ties device context handles to their wrapper objects and supplies the drawing helpers that need
 * more than one GDI call. Attach and Detach set and clear the output and attribute handles
 * together, and DeleteDC, which the destructor also uses, goes through Detach. Solid fills are
 * made with the background colour, and the 3D frame is built from four such fills.
 */
#include "gdi/DC.h"

#include <mutex>

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

typedef KovaHandleOps<CDC, HDC, &CDC::m_hDC, KovaHandleKind::DC> DCOps;

// A temporary DC measures text on itself too.
CObject* CreateTempDC(const void* handle)
{
    CDC* dc = static_cast<CDC*>(DCOps::CreateTemp(handle));
    dc->m_hAttribDC = dc->m_hDC;
    return dc;
}

}  // namespace

CDC::~CDC()
{
    // A derived class whose DC must be released rather than deleted has to detach it in its own
    // destructor, which runs before this one.
    if (m_hDC)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC hDC)
{
    return DCOps::FromHandle(hDC, CreateTempDC);
}

void CDC::DeleteTempMap()
{
    CHandleMap::DeleteTemporaries(KovaHandleKind::DC);
}

CBrush* CDC::GetHalftoneBrush()
{
    static CBrush* brush = [] {
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0x5555 << 1 = 0xAAAA, so the set pixels move over by
        // one from row to row.
        for (int i = 0; i < 8; ++i)
            pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
        CBrush* b = new CBrush;
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        if (bitmap) {
            // The brush does not need the bitmap once it is made, so the bitmap can go at once.
            b->Attach(::CreatePatternBrush(bitmap));
            ::DeleteObject(bitmap);
        }
        return b;
    }();
    return brush;
}

BOOL CDC::Attach(HDC hDC)
{
    if (!DCOps::Attach(this, hDC))
        return FALSE;
    m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    m_hAttribDC = nullptr;
    return DCOps::Detach(this);
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach comes first, so that this wrapper no longer holds the handle when it is deleted.
    return ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    return this ? m_hDC : nullptr;
}

CGdiObject* CDC::Select(CGdiObject* pObject)
{
    if (!pObject)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, pObject->m_hObject);
    return old ? CGdiObject::FromHandle(old) : nullptr;
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE old = ::SelectPalette(m_hDC, pPalette ? static_cast<HPALETTE>(*pPalette) : nullptr, bForceBackground);
    return old ? CPalette::FromHandle(old) : nullptr;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // An opaque text call without characters fills the rectangle with the background colour, so no
    // brush is needed; the caller's colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // The negative width runs the strip from x + cx back to x + cx - 1: with x = 0 and cx = 10 it
    // covers column 9. The first two strips stop one pixel short, which leaves the top right and
    // bottom left corners to this colour.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    SIZE s = {};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &s);
    return s;
}
