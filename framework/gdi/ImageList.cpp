/*
 * Carries out the CImageList operations that need more than an inline call. Both ways of creating
 * a list, empty or from a bitmap resource, end in Attach, which refuses null, destroys the list
 * held before and passes the new handle to ImageListOps. The image functions turn CBitmap pointers
 * into handles for the common controls.
 */
#include "gdi/ImageList.h"

#include "core/Module.h"
#include "gdi/DC.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {
typedef KovaHandleOps<CImageList, HIMAGELIST, &CImageList::m_hImageList, KovaHandleKind::ImageList> ImageListOps;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    return ImageListOps::FromHandle(hImageList);
}

void CImageList::DeleteTempMap()
{
    CHandleMap::DeleteTemporaries(KovaHandleKind::ImageList);
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // cx is the width of one image, and the count follows from the bitmap: a strip 80 pixels wide
    // with cx 16 gives 5 images.
    return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP,
                                       LR_CREATEDIBSECTION));
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Tested before the old list is destroyed, so a failed Create leaves the present list in
    // place.
    if (!hImageList)
        return FALSE;
    DeleteImageList();
    return ImageListOps::Attach(this, hImageList);
}

HIMAGELIST CImageList::Detach()
{
    return ImageListOps::Detach(this);
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach runs first, so the wrapper has let go of the handle before the list is destroyed.
    return ImageList_Destroy(Detach());
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    return this ? m_hImageList : nullptr;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    // The list copies the pictures; the caller still owns both bitmaps.
    return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                             pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

