// The light-weight drag image of a drag that began in a list: the source
// places the outlines of the dragged items on the data object in the format
// "APP_CF_DD_LISTCTRL_IMAGE", and every drop target of the library draws
// them inverted under the pointer. Inverting makes a second drawing at the
// same place restore the screen exactly, so nothing is saved or repainted.
#pragma once

#include "KovaFx.h"
#include "dragdrop/DropTargetInfo.h"

// The registered name of the image block: view mode, count n, n entries of
// label rectangle, icon rectangle and drag point, then 16 unused bytes.
#define APP_CF_DD_LISTCTRL_IMAGE "APP_CF_DD_LISTCTRL_IMAGE"

class CDragDropImage : public CCmdTarget {
    DECLARE_DYNCREATE(CDragDropImage)
public:
    explicit CDragDropImage(int nItems = 0, int nViewMode = 0);
    ~CDragDropImage() override;

    void AddItem(const CRect& rcLabel, const CRect& rcIcon);
    virtual void Draw(CDC* pDC, int x, int y, int xOrigin, int yOrigin);
    void DrawItem(CDC* pDC, int dx, int dy, const CRect& rcLabel, const CRect& rcIcon);

    int GetItemCount() const { return m_nItems; }
    int GetViewMode() const { return m_nViewMode; }
    int GetOutlineCount() const { return m_outlines.GetCount(); }

    // Builds the image a block describes; null when the block holds no
    // whole entry or a view mode outside 0-3. Entries are read only as far
    // as the block really reaches, whatever its count says.
    static CDragDropImage* FromBlock(const COleDataBlock& block, CPoint* pOrigin, BOOL* pBadMode = nullptr);

private:
    int m_nItems;
    int m_nViewMode;
    CObList m_outlines;  // owned CDragDropOutline objects
};

// The image part of every drop target of the library's controls.
class CDD_OleDropTarget : public COleDropTarget {
    DECLARE_DYNAMIC(CDD_OleDropTarget)
public:
    CDD_OleDropTarget();
    ~CDD_OleDropTarget() override;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    // Draws the image once more where it is drawn, which removes it.
    void HideImage();

    CDragDropImage* GetImage() const { return m_pImage; }
    CPoint GetDrawnPoint() const { return m_ptDrawn; }
    CLIPFORMAT GetImageFormat() const { return m_cfImage; }

protected:
    // The event point in the draw window's logical coordinates.
    CPoint ToDrawPoint(CWnd* pWnd, CPoint point) const;
    void DrawImageAt(CPoint pt);
    void DeleteImage();

    CPoint m_ptOrigin;
    CPoint m_ptLast;
    CPoint m_ptDrawn;
    CDragDropImage* m_pImage = nullptr;
    CLIPFORMAT m_cfImage;
    HWND m_hDrawWnd = nullptr;
};
