// COleDropTarget: a window that takes drops. Register it on the window
// (after OleInitialize, which AfxOleInit does); it is revoked when the window
// is destroyed or the object goes, whichever comes first. The handlers get
// the dragged data as a COleDataObject and the pointer in the window's
// client coordinates. The defaults take nothing: no effect, and OnDrop
// answers FALSE, so a target overrides the events it wants.
#pragma once

#include "gdi/Types.h"
#include "ole/DataObject.h"
#include "win/Wnd.h"

class COleDropTarget : public CCmdTarget, private CWndDropLink {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    // While held, a registration is kept and made by RegisterHeld: each one
    // is a round of OLE's marshalling (the first starts its machinery), for
    // drops that cannot come before the window shows. A target revoked or
    // gone meanwhile, or whose window went, is not registered.
    static void HoldRegistrations(bool hold);
    static void RegisterHeld();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    // Called with the effect of the last enter or drag-over (within what the
    // source allows); TRUE reports that effect to the source, FALSE that
    // nothing was dropped. A drag that ends where the answer was no effect
    // gets OnDragLeave instead.
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // Asked before OnDrop, with the effect of the last drag-over and the
    // effects the source allows: a target that knows what it really did
    // answers that effect (DROPEFFECT_NONE for nothing), which the source is
    // told (within what it allows); (DROPEFFECT)-1, the default, leaves the
    // drop to OnDrop.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);

    LPDROPTARGET GetIDropTarget(BOOL bAddRef);
    HWND m_hWnd = nullptr;

private:
    void OnWndDestroy() override { Revoke(); }
    void OnWndDetach() override;
    // Ends the registration at WM_DESTROY through a subclass of the window:
    // for windows no object of ours serves.
    void WatchWindow();

    BOOL RegisterNow(HWND hwnd);
    void ForgetHeld();

    class XDropTarget;
    XDropTarget* object_;
    bool subclassed_ = false;
    HWND held_ = nullptr;  // the window of a registration held
    CWnd* heldBy_ = nullptr;  // the object that served it then: a handle used again is another window
};
