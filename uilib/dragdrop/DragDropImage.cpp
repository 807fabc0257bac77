/*
 * Shows the outlines of dragged list items under the pointer while a drag is over a window.
 * CDragDropImage keeps a pair of rectangles per item, read from the drag's data block by
 * FromBlock, and draws them by inverting pixels. CDD_OleDropTarget builds the image on entry,
 * moves it on drag-over, and erases and deletes it on leave or drop. Because a second drawing
 * erases the first, m_ptDrawn must always say where the image is on the screen, or hold kNotDrawn
 * when it is not there.
 */
#include "dragdrop/DragDropImage.h"

IMPLEMENT_DYNCREATE(CDragDropImage, CCmdTarget)
IMPLEMENT_DYNAMIC(CDD_OleDropTarget, COleDropTarget)

namespace {

// Derives from CObject so that a CObList can hold it.
class CDragDropOutline : public CObject {
public:
    CDragDropOutline(const CRect& label, const CRect& icon) : m_rcLabel(label), m_rcIcon(icon) {}
    CRect m_rcLabel;
    CRect m_rcIcon;
};

// Marks "nowhere on the screen" in m_ptDrawn; DrawImageAt tests only x and then draws nothing.
const int kNotDrawn = -32000;
// Ten LONGs: two rectangles of four and a point of two.
const SIZE_T kEntrySize = 40;

}  // namespace

// ---------------------------------------------------------------------------
// CDragDropImage

CDragDropImage::CDragDropImage(int nItems, int nViewMode) : m_nItems(nItems), m_nViewMode(nViewMode) {}

CDragDropImage::~CDragDropImage()
{
    // GetNext moves pos on before the outline is deleted, so the walk never touches a freed
    // object.
    for (POSITION pos = m_outlines.GetHeadPosition(); pos;)
        delete static_cast<CDragDropOutline*>(m_outlines.GetNext(pos));
    m_outlines.RemoveAll();
}

void CDragDropImage::AddItem(const CRect& rcLabel, const CRect& rcIcon)
{
    // Outlines are kept in reverse order of adding. This does not show, since inverting gives the
    // same result in any order.
    m_outlines.AddHead(new CDragDropOutline(rcLabel, rcIcon));
}

void CDragDropImage::Draw(CDC* pDC, int x, int y, int xOrigin, int yOrigin)
{
    for (POSITION pos = m_outlines.GetHeadPosition(); pos;) {
        auto* outline = static_cast<CDragDropOutline*>(m_outlines.GetNext(pos));
        // The items move by the pointer's distance from the drag's origin: pointer (120, 80) and
        // origin (100, 50) shift them by (20, 30).
        DrawItem(pDC, x - xOrigin, y - yOrigin, outline->m_rcLabel, outline->m_rcIcon);
    }
}

void CDragDropImage::DrawItem(CDC* pDC, int dx, int dy, const CRect& rcLabel, const CRect& rcIcon)
{
    HDC dc = pDC->GetSafeHdc();
    if (!dc)
        return;
    // R2_NOT inverts the pixels under the pen and ignores its colour; the hollow brush leaves the
    // inside untouched.
    const int oldRop = ::SetROP2(dc, R2_NOT);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(dc, rcIcon.left + dx, rcIcon.top + dy, rcIcon.right + dx, rcIcon.bottom + dy);
    HPEN dashed = ::CreatePen(PS_DASH, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = ::SelectObject(dc, dashed);
    // The gaps of the dashes stay untouched, so the line inverts as exactly
    // as the frame does.
    const int oldBk = ::SetBkMode(dc, TRANSPARENT);
    // In these modes a dashed line runs at half the icon's height, from its right edge to the
    // label's width measured from the icon's left. An icon from x = 0 to 16 and a label 100 wide
    // give a line from 16 to 100.
    if (m_nViewMode == 1 || m_nViewMode == 3) {
        const int y = rcIcon.top + (rcIcon.bottom - rcIcon.top) / 2 + dy;
        ::MoveToEx(dc, rcIcon.right + dx, y, nullptr);
        ::LineTo(dc, rcIcon.left + (rcLabel.right - rcLabel.left) + dx, y);
    }
    ::SetBkMode(dc, oldBk);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(dashed);
    ::SelectObject(dc, oldBrush);
    ::SetROP2(dc, oldRop);
}

// The caller owns the returned image. pOrigin is set from the first entry only and stays unchanged
// when null is returned.
CDragDropImage* CDragDropImage::FromBlock(const COleDataBlock& block, CPoint* pOrigin, BOOL* pBadMode)
{
    if (pBadMode)
        *pBadMode = FALSE;
    const LONG* head = block.At<LONG>(0, 2);
    if (!head)
        return nullptr;
    if (head[0] < 0 || head[0] > 3) {
        if (pBadMode)
            *pBadMode = TRUE;
        return nullptr;
    }
    // A negative count is treated as zero.
    SIZE_T count = head[1] > 0 ? static_cast<SIZE_T>(head[1]) : 0;
    // Whole entries after the 8-byte header: a block of 100 bytes has room for 2, so a count of 5
    // is cut to 2.
    const SIZE_T room = (block.GetSize() - 8) / kEntrySize;
    if (count > room)
        count = room;
    if (count == 0)
        return nullptr;
    auto* image = new CDragDropImage(static_cast<int>(count), head[0]);
    for (SIZE_T i = 0; i < count; i++) {
        const LONG* e = block.At<LONG>(8 + i * kEntrySize, 10);
        image->AddItem(CRect(e[0], e[1], e[2], e[3]), CRect(e[4], e[5], e[6], e[7]));
        if (i == 0 && pOrigin)
            *pOrigin = CPoint(e[8], e[9]);
    }
    return image;
}

// ---------------------------------------------------------------------------
// CDD_OleDropTarget

CDD_OleDropTarget::CDD_OleDropTarget()
    : m_ptOrigin(0, 0),
      m_ptLast(0, 0),
      m_ptDrawn(kNotDrawn, kNotDrawn),
      m_cfImage(static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(APP_CF_DD_LISTCTRL_IMAGE)))
{
}

CDD_OleDropTarget::~CDD_OleDropTarget()
{
    DeleteImage();
}

CPoint CDD_OleDropTarget::ToDrawPoint(CWnd* pWnd, CPoint point) const
{
    // Goes through screen coordinates because the window that gets the event may not be the one
    // drawn on. DPtoLP then applies the draw window's mapping mode.
    POINT pt = {point.x, point.y};
    if (pWnd && pWnd->GetSafeHwnd())
        ::ClientToScreen(pWnd->GetSafeHwnd(), &pt);
    if (m_hDrawWnd) {
        ::ScreenToClient(m_hDrawWnd, &pt);
        HDC dc = ::GetDC(m_hDrawWnd);
        if (dc) {
            ::DPtoLP(dc, &pt, 1);
            ::ReleaseDC(m_hDrawWnd, dc);
        }
    }
    return CPoint(pt.x, pt.y);
}

void CDD_OleDropTarget::DrawImageAt(CPoint pt)
{
    if (!m_pImage || !m_hDrawWnd || pt.x == kNotDrawn)
        return;
    HDC dc = ::GetDC(m_hDrawWnd);
    if (!dc)
        return;
    m_pImage->Draw(CDC::FromHandle(dc), pt.x, pt.y, m_ptOrigin.x, m_ptOrigin.y);
    ::ReleaseDC(m_hDrawWnd, dc);
}

void CDD_OleDropTarget::DeleteImage()
{
    // Only frees the image. A caller that wants it off the screen must call DrawImageAt first,
    // while the outlines still exist.
    delete m_pImage;
    m_pImage = nullptr;
    m_ptDrawn = CPoint(kNotDrawn, kNotDrawn);
}

void CDD_OleDropTarget::HideImage()
{
    if (!m_pImage)
        return;
    DrawImageAt(m_ptDrawn);
    // The next drag-over at a new point then draws the image again without trying to erase it
    // first.
    m_ptDrawn = CPoint(kNotDrawn, kNotDrawn);
}

DROPEFFECT CDD_OleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const DROPEFFECT result = COleDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
    COleDataBlock block;
    if (!pDataObject || !pDataObject->GetDataBlock(m_cfImage, block))
        return result;
    // An image left over from a drag that never ended is gone from the
    // screen with its window's next paint; it must not be drawn again.
    DeleteImage();
    BOOL badMode = FALSE;
    m_pImage = CDragDropImage::FromBlock(block, &m_ptOrigin, &badMode);
    // An unknown view mode refuses the drop. A block without a whole entry only leaves the drag
    // without an image.
    if (badMode)
        return DROPEFFECT_NONE;
    // The first window entered becomes the draw window and is kept for later drags.
    if (!m_hDrawWnd && pWnd)
        m_hDrawWnd = pWnd->GetSafeHwnd();
    // Nothing is drawn on entry: the image appears once the pointer leaves this point.
    m_ptLast = ToDrawPoint(pWnd, point);
    m_ptDrawn = CPoint(kNotDrawn, kNotDrawn);
    return result;
}

DROPEFFECT CDD_OleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    const DROPEFFECT result = COleDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
    if (!pDataObject || !pDataObject->IsDataAvailable(m_cfImage))
        return result;
    const CPoint pt = ToDrawPoint(pWnd, point);
    // Drag-over events also arrive while the pointer rests; skipping them avoids flicker.
    if (m_pImage && pt != m_ptLast) {
        // Erases the old drawing before making the new one. On the first move m_ptDrawn is still
        // kNotDrawn, so this call does nothing.
        DrawImageAt(m_ptDrawn);
        DrawImageAt(pt);
        m_ptDrawn = m_ptLast = pt;
    }
    return result;
}

BOOL CDD_OleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    const BOOL result = COleDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
    if (!pDataObject || !pDataObject->IsDataAvailable(m_cfImage))
        return result;
    if (m_pImage) {
        // Erasing needs the outlines, so it comes before DeleteImage.
        DrawImageAt(m_ptDrawn);
        DeleteImage();
    }
    return result;
}

void CDD_OleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (!m_pImage)
        return;
    // Does nothing if the pointer never moved after entering, as no image was drawn then.
    DrawImageAt(m_ptDrawn);
    DeleteImage();
    COleDropTarget::OnDragLeave(pWnd);
}
