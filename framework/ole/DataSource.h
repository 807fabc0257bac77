// COleDataSource: the giving side of a drag. The caller caches global blocks
// under their formats; the source hands copies to whoever asks through its
// IDataObject, lists the formats through an IEnumFORMATETC, and runs the
// drag with a COleDropSource, which decides from the keys and the buttons
// when the drag starts, ends in a drop or is cancelled.
#pragma once

#include "gdi/Types.h"
#include "ole/DataObject.h"
#include "win/CmdTarget.h"

#include <ole2.h>

class CWnd;
class COleDropSource;

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // The source owns hGlobal from now on; a format cached again replaces
    // (and frees) the block it had.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Frees every cached block.
    void Empty();

    // Waits until the pointer leaves lpRectStartDrag (screen coordinates;
    // null: the system's drag distance around the pointer) or the drag delay
    // passes, then runs the drag. The answer is the effect of a drop the
    // target took (copy, move or link), DROPEFFECT_NONE for anything else:
    // a source deletes what it moved only on DROPEFFECT_MOVE.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

private:
    class XDataObject;
    XDataObject* object_;
};

class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    // Escape or the other mouse button cancels; releasing the button that
    // started the drag drops; anything else goes on.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // TRUE when the drag should start: the pointer left the start rectangle
    // or the delay passed with the button held; FALSE when the button was
    // released or Escape pressed first.
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    LPDROPSOURCE GetIDropSource(BOOL bAddRef);

    CRect m_rectStartDrag;
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;
    UINT m_nDragDelay;

private:
    class XDropSource;
    XDropSource* object_;
};
