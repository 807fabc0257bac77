/*
 * Connects a window to OLE drops: an inner IDropTarget turns the system's calls into the owner's
 * handlers, with the point in client coordinates and the effect cut to what the source allows. The
 * dragged data is kept from the enter to the leave or drop, and the last effect shown decides what
 * a drop does. Registrations are made at once or held in a shared list and made together later.
 * Each is ended through the window's own object or, failing that, by a subclass that sees
 * WM_DESTROY.
 */
#include "ole/DropTarget.h"

#include "ole/OleObject.h"
#include "win/Wnd.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

// One effect out of what the target asked and the source allows: a target
// that answers several gets the strongest the source permits.
DROPEFFECT FilterEffect(DROPEFFECT wanted, DWORD allowed)
{
    // Scroll is carried past the filter, since it is not an effect the source allows. A target
    // wanting copy and move (3) from a source allowing copy and link (5) leaves 1, so the answer
    // is copy.
    DROPEFFECT scroll = wanted & DROPEFFECT_SCROLL;
    DROPEFFECT usable = wanted & allowed;
    for (DROPEFFECT one : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
        if (usable & one)
            return one | scroll;
    return DROPEFFECT_NONE | scroll;
}

}  // namespace

class COleDropTarget::XDropTarget : public COleObject<IDropTarget> {
public:
    COleDropTarget* owner = nullptr;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect)
            return E_POINTER;
        DWORD allowed = *pdwEffect;
        *pdwEffect = DROPEFFECT_NONE;
        last_ = DROPEFFECT_NONE;
        // Keeps a reference for the whole visit, because DragOver is called without the data
        // object.
        data_.Attach(pDataObj, TRUE);
        CWnd* window = Window();
        if (!window)
            return S_OK;
        last_ = FilterEffect(owner->OnDragEnter(window, &data_, grfKeyState, ClientPoint(pt)), allowed);
        *pdwEffect = last_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect)
            return E_POINTER;
        DWORD allowed = *pdwEffect;
        *pdwEffect = DROPEFFECT_NONE;
        CWnd* window = Window();
        if (!window)
            return S_OK;
        last_ = FilterEffect(owner->OnDragOver(window, &data_, grfKeyState, ClientPoint(pt)), allowed);
        *pdwEffect = last_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        if (CWnd* window = Window())
            owner->OnDragLeave(window);
        data_.Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect)
            return E_POINTER;
        DWORD allowed = *pdwEffect;
        *pdwEffect = DROPEFFECT_NONE;
        if (pDataObj)
            data_.Attach(pDataObj, TRUE);
        CWnd* window = Window();
        if (window) {
            // The effect the user saw last; the keys at the drop have their
            // buttons released and say nothing of it.
            DROPEFFECT effect = FilterEffect(last_, allowed) & ~DROPEFFECT_SCROLL;
            if (effect == DROPEFFECT_NONE) {
                owner->OnDragLeave(window);
            } else {
                // -1 has every bit set, so it must be compared before masking: masked, it would
                // read as all the effects allowed.
                const DROPEFFECT done = owner->OnDropEx(window, &data_, effect, allowed, ClientPoint(pt));
                if (done != static_cast<DROPEFFECT>(-1))
                    *pdwEffect = done & allowed & ~DROPEFFECT_SCROLL;
                else if (owner->OnDrop(window, &data_, effect, ClientPoint(pt)))
                    *pdwEffect = effect;
            }
        }
        data_.Release();
        last_ = DROPEFFECT_NONE;
        return S_OK;
    }

private:
    ~XDropTarget() override = default;

    CWnd* Window() const
    {
        // No handler is called once the owner or its window is gone; the callers then answer no
        // effect.
        if (!owner || !::IsWindow(owner->m_hWnd))
            return nullptr;
        return CWnd::FromHandle(owner->m_hWnd);
    }
    CPoint ClientPoint(POINTL pt) const
    {
        POINT p = {pt.x, pt.y};
        ::ScreenToClient(owner->m_hWnd, &p);
        return CPoint(p.x, p.y);
    }

    COleDataObject data_;
    DROPEFFECT last_ = DROPEFFECT_NONE;
};

namespace {

bool g_holdRegistrations = false;
std::vector<COleDropTarget*>& HeldTargets()
{
    static std::vector<COleDropTarget*> targets;
    return targets;
}

// Revokes the target while its window can still be named: a registration
// left on a destroyed window keeps the target referenced for good.
LRESULT CALLBACK RevokeOnDestroy(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    // id is the target itself, which also keeps the subclasses of several targets on one window
    // apart. Revoke removes this subclass while it runs, and the message still goes on below.
    if (msg == WM_DESTROY)
        reinterpret_cast<COleDropTarget*>(id)->Revoke();
    return ::DefSubclassProc(hWnd, msg, wParam, lParam);
}

}  // namespace

COleDropTarget::COleDropTarget() : object_(new XDropTarget)
{
    object_->owner = this;
}

COleDropTarget::~COleDropTarget()
{
    ForgetHeld();
    Revoke();
    // OLE may still hold the object; without an owner it takes nothing.
    object_->owner = nullptr;
    object_->Release();
}

void COleDropTarget::HoldRegistrations(bool hold)
{
    g_holdRegistrations = hold;
}

void COleDropTarget::RegisterHeld()
{
    std::vector<COleDropTarget*> held;
    // The shared list is emptied first and each held_ cleared before registering, so a target is
    // in one state at a time, held or registered.
    held.swap(HeldTargets());
    for (COleDropTarget* target : held) {
        HWND hwnd = target->held_;
        target->held_ = nullptr;
        // Handles are reused: the window must still exist and be served by the same object, or by
        // none if there was none.
        if (::IsWindow(hwnd) && CWnd::FromHandlePermanent(hwnd) == target->heldBy_)
            target->RegisterNow(hwnd);
    }
}

void COleDropTarget::ForgetHeld()
{
    if (!held_)
        return;
    held_ = nullptr;
    auto& held = HeldTargets();
    held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    HWND hwnd = pWnd->GetSafeHwnd();
    if (!hwnd)
        return FALSE;
    if (m_hWnd == hwnd || held_ == hwnd)
        return TRUE;
    // One target serves one window at a time, so moving to another ends the old registration or
    // hold.
    Revoke();
    if (g_holdRegistrations) {
        held_ = hwnd;
        heldBy_ = CWnd::FromHandlePermanent(hwnd);
        HeldTargets().push_back(this);
        return TRUE;
    }
    return RegisterNow(hwnd);
}

BOOL COleDropTarget::RegisterNow(HWND hwnd)
{
    if (FAILED(::RegisterDragDrop(hwnd, object_)))
        return FALSE;
    m_hWnd = hwnd;
    // A window whose messages pass through our procedure ends the
    // registration itself; an object merely attached sees none of them.
    CWnd* own = CWnd::FromHandlePermanent(hwnd);
    const bool served = own && (*own->GetSuperWndProcAddr() ||
                                reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == AfxWndProc);
    // If the window's object already has another target, its slot is left alone and the subclass
    // ends this registration instead.
    if (served && !own->m_pDropTarget)
        own->m_pDropTarget = this;
    else
        WatchWindow();
    return TRUE;
}

void COleDropTarget::Revoke()
{
    // A hold and a registration are both undone here. With m_hWnd cleared at the end a second call
    // does nothing, as when the window goes first and the destructor follows.
    ForgetHeld();
    if (!m_hWnd)
        return;
    if (subclassed_) {
        ::RemoveWindowSubclass(m_hWnd, RevokeOnDestroy, reinterpret_cast<UINT_PTR>(this));
        subclassed_ = false;
    } else if (CWnd* own = CWnd::FromHandlePermanent(m_hWnd)) {
        if (own->m_pDropTarget == this)
            own->m_pDropTarget = nullptr;
    }
    ::RevokeDragDrop(m_hWnd);
    m_hWnd = nullptr;
}

void COleDropTarget::WatchWindow()
{
    subclassed_ = ::SetWindowSubclass(m_hWnd, RevokeOnDestroy, reinterpret_cast<UINT_PTR>(this), 0) != FALSE;
}

void COleDropTarget::OnWndDetach()
{
    // The window lives on without its object, which would have ended the registration, so the
    // subclass takes that over.
    if (m_hWnd && !subclassed_)
        WatchWindow();
}

LPDROPTARGET COleDropTarget::GetIDropTarget(BOOL bAddRef)
{
    if (bAddRef)
        object_->AddRef();
    return object_;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    // Forwarding means a target that answers the same throughout overrides only OnDragOver.
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}
