/*
 * Manages GDI objects by handle and creates the brushes, fonts and bitmaps that need more than a
 * plain call. The creating methods here pass their new handle to Attach, which refuses null, so a
 * failed creation comes out as FALSE. Attach also notes whether the handle is a stock object, and
 * DeleteObject uses that flag to let go of such handles without deleting them.
 */
#include "gdi/GdiObject.h"

#include "core/Module.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

typedef KovaHandleOps<CGdiObject, HGDIOBJ, &CGdiObject::m_hObject, KovaHandleKind::GdiObject> GdiOps;

// The temporary wrapper has the class of the object type, so that a cast to
// CPen* or CBrush* of what FromHandle returns is a real object of that class.
CObject* CreateTempGdiObject(const void* handle)
{
    HGDIOBJ h = const_cast<HGDIOBJ>(handle);
    CGdiObject* object;
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        object = new CPen;
        break;
    case OBJ_BRUSH:
        object = new CBrush;
        break;
    case OBJ_FONT:
        object = new CFont;
        break;
    case OBJ_BITMAP:
        object = new CBitmap;
        break;
    case OBJ_PAL:
        object = new CPalette;
        break;
    case OBJ_REGION:
        object = new CRgn;
        break;
    // An unknown type, or the 0 GetObjectType returns for a bad handle, gets the base class, so
    // such a result must not be cast to a derived one.
    default:
        object = new CGdiObject;
        break;
    }
    object->m_hObject = h;
    return object;
}

}  // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return GdiOps::FromHandle(hObject, CreateTempGdiObject);
}

void CGdiObject::DeleteTempMap()
{
    CHandleMap::DeleteTemporaries(KovaHandleKind::GdiObject);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject)
        return FALSE;
    // The old object goes first, while m_bStock still describes it; only then is the flag worked
    // out for the new handle.
    DeleteObject();
    m_bStock = FALSE;
    // An unused index in the range yields null, which cannot match since hObject is not null here.
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i)
        if (::GetStockObject(i) == hObject)
            m_bStock = TRUE;
    return GdiOps::Attach(this, hObject);
}

HGDIOBJ CGdiObject::Detach()
{
    return GdiOps::Detach(this);
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL stock = m_bStock;
    HGDIOBJ h = Detach();
    return stock ? TRUE : ::DeleteObject(h);
}

CBrush::CBrush(CBitmap* pBitmap)
{
    CreatePatternBrush(pBitmap);
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap && Attach(::CreatePatternBrush(*pBitmap));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (!Attach(::GetSysColorBrush(nIndex)))
        return FALSE;
    // System colour brushes belong to the system and must not be deleted. The flag is set after
    // Attach, because Attach resets it.
    m_bStock = TRUE;
    return TRUE;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, HDC hDC)
{
    HDC dc = hDC ? hDC : ::GetDC(nullptr);
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // nPointSize is in tenths of a point, hence 72 * 10 = 720: a size of 120 at 96 dpi gives 120 *
    // 96 / 720 = 16. The minus sign asks for character height without internal leading.
    lf.lfHeight = -MulDiv(nPointSize, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
    lstrcpynA(lf.lfFaceName, lpszFaceName ? lpszFaceName : "", LF_FACESIZE);
    // Only the screen DC fetched above is released; one passed in stays the caller's.
    if (!hDC)
        ::ReleaseDC(nullptr, dc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

CSize CBitmap::GetBitmapDimension() const
{
    // This is the size stored with SetBitmapDimensionEx, in tenths of a millimetre, not the size
    // in pixels; it is zero if none was stored.
    SIZE s = {};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return s;
}

int CPalette::GetEntryCount() const
{
    WORD n = 0;
    // For a palette GetObject writes just a WORD with the number of entries; n stays 0 if nothing
    // is written.
    GetObject(sizeof n, &n);
    return n;
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    return this ? m_hObject : nullptr;
}
