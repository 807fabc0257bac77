// Message maps: each class that handles messages or commands lists them in a
// static table (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP) that chains to its base
// class's table. An entry names the message, the command or notification code,
// the id range, the handler and the handler's signature, which the dispatcher
// uses to unpack the message into typed arguments.
#pragma once

#include <windows.h>
#include <commctrl.h>

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CPoint;
class CCmdUI;
class CScrollBar;
class CWinThread;

#define afx_msg

typedef void (CCmdTarget::*AFX_PMSG)();

// Back from the common type to the member type the handler was stored from
// (the bits are the same; a cast would draw a warning for every signature).
template <class T>
inline T AfxPmsgTo(AFX_PMSG pfn)
{
    static_assert(sizeof(T) == sizeof(AFX_PMSG), "member pointers of one size");
    T out;
    __builtin_memcpy(&out, &pfn, sizeof out);
    return out;
}

template <class T>
inline AFX_PMSG AfxPmsgFrom(T pfn)
{
    static_assert(sizeof(T) == sizeof(AFX_PMSG), "member pointers of one size");
    AFX_PMSG out;
    __builtin_memcpy(&out, &pfn, sizeof out);
    return out;
}

// The handler signatures; suffixes read "returns _ takes ...".
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_v_v,            // void ()
    AfxSig_b_v,            // BOOL ()
    AfxSig_u_v,            // UINT ()
    AfxSig_v_b,            // void (BOOL)
    AfxSig_v_bw,           // void (BOOL, UINT)
    AfxSig_v_bh,           // void (BOOL, DWORD)
    AfxSig_v_bNCCALC,      // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_i_CREATE,       // int (LPCREATESTRUCT)
    AfxSig_b_CREATE,       // BOOL (LPCREATESTRUCT)
    AfxSig_b_D,            // BOOL (CDC*)
    AfxSig_b_W_COPY,       // BOOL (CWnd*, COPYDATASTRUCT*)
    AfxSig_b_w_up,         // BOOL (UINT, DWORD_PTR)
    AfxSig_b_wsp,          // BOOL (UINT, short, CPoint)
    AfxSig_b_Www,          // BOOL (CWnd*, UINT, UINT)
    AfxSig_i_Www,          // int (CWnd*, UINT, UINT)
    AfxSig_h_DWw,          // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_h_Dw,           // HBRUSH (CDC*, UINT)  reflected to the control
    AfxSig_l_p,            // LRESULT (CPoint)
    AfxSig_l_wwM,          // LRESULT (UINT, UINT, CMenu*)
    AfxSig_v_W,            // void (CWnd*)
    AfxSig_v_Wp,           // void (CWnd*, CPoint)
    AfxSig_v_wWb,          // void (UINT, CWnd*, BOOL)
    AfxSig_v_wii,          // void (UINT, int, int)
    AfxSig_v_ii,           // void (int, int)
    AfxSig_v_wp,           // void (UINT, CPoint)
    AfxSig_v_www,          // void (UINT, UINT, UINT)
    AfxSig_v_wwW,          // void (UINT, UINT, CScrollBar*)
    AfxSig_v_ww,           // void (UINT, UINT)  reflected scrolling
    AfxSig_v_wl,           // void (UINT, LPARAM)
    AfxSig_v_up,           // void (UINT_PTR)
    AfxSig_v_Mwb,          // void (CMenu*, UINT, BOOL)
    AfxSig_v_wwh,          // void (UINT, UINT, HMENU)
    AfxSig_v_ws,           // void (UINT, LPCSTR)
    AfxSig_v_s,            // void (LPCSTR)
    AfxSig_v_POS,          // void (WINDOWPOS*)
    AfxSig_v_MMI,          // void (MINMAXINFO*)
    AfxSig_v_HDROP,        // void (HDROP)
    AfxSig_v_wr,           // void (UINT, LPRECT)
    AfxSig_v_iDRAW,        // void (int, LPDRAWITEMSTRUCT)
    AfxSig_v_iMEASURE,     // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_v_DRAW,         // void (LPDRAWITEMSTRUCT)  reflected
    AfxSig_v_MEASURE,      // void (LPMEASUREITEMSTRUCT)  reflected
    AfxSig_l_wl,           // LRESULT (WPARAM, LPARAM)  ON_MESSAGE
    AfxSig_v_wl_thread,    // void (WPARAM, LPARAM)  ON_THREAD_MESSAGE
    AfxSig_v_w,            // void (UINT)  command ranges
    AfxSig_b_w,            // BOOL (UINT)  ON_COMMAND_EX
    AfxSig_cmdui,          // void (CCmdUI*)
    AfxSig_v_NMHDR_pl,     // void (NMHDR*, LRESULT*)
    AfxSig_v_w_NMHDR_pl,   // void (UINT, NMHDR*, LRESULT*)
    AfxSig_b_w_NMHDR_pl,   // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSig_b_NMHDR_pl,     // BOOL (NMHDR*, LRESULT*)  reflected, may decline
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;    // control notification, WM_NOTIFY code, or CN_UPDATE_COMMAND_UI
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range (== nID otherwise)
    UINT nSig;
    AFX_PMSG pfn;
    const UINT* pnRegistered;  // the message number of ON_REGISTERED_MESSAGE, known at run time
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019  // the old message that stands for every WM_CTLCOLORxxx
#endif

// Messages the framework defines for itself.
#define WM_REFLECT_BASE 0xBC00         // a control's own copy of its parent's notification
#define WM_IDLEUPDATECMDUI 0x0363      // wParam: disable commands without a handler
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362

// Command codes of OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Leaves the class in `protected:`, where handlers declared after it belong.
#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                              \
    {                                                                                   \
        typedef theClass ThisClass;                                                     \
        typedef baseClass TheBaseClass;                                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                    \
    {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}                               \
    };                                                                       \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, \
                                          &_messageEntries[0]};              \
    return &messageMap;                                                      \
    }

// The handler checked against its signature, then stored in the common type.
#define KOVA_PMSG(type, fn) AfxPmsgFrom<type>(static_cast<type>(fn))
#define KOVA_WM(msg, sig, type, fn) {msg, 0, 0, 0, sig, KOVA_PMSG(type, &ThisClass::fn), nullptr},

// ---- window messages ------------------------------------------------------
#define ON_WM_CREATE() KOVA_WM(WM_CREATE, AfxSig_i_CREATE, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() KOVA_WM(WM_NCCREATE, AfxSig_b_CREATE, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() KOVA_WM(WM_DESTROY, AfxSig_v_v, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() KOVA_WM(WM_NCDESTROY, AfxSig_v_v, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() KOVA_WM(WM_CLOSE, AfxSig_v_v, void (CWnd::*)(), OnClose)
#define ON_WM_PAINT() KOVA_WM(WM_PAINT, AfxSig_v_v, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() KOVA_WM(WM_NCPAINT, AfxSig_v_v, void (CWnd::*)(), OnNcPaint)
#define ON_WM_ERASEBKGND() KOVA_WM(WM_ERASEBKGND, AfxSig_b_D, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() KOVA_WM(WM_SIZE, AfxSig_v_wii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_SIZING() KOVA_WM(WM_SIZING, AfxSig_v_wr, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVE() KOVA_WM(WM_MOVE, AfxSig_v_ii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_TIMER() KOVA_WM(WM_TIMER, AfxSig_v_up, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_SETFOCUS() KOVA_WM(WM_SETFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() KOVA_WM(WM_KILLFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() KOVA_WM(WM_CAPTURECHANGED, AfxSig_v_W, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_PALETTECHANGED() KOVA_WM(WM_PALETTECHANGED, AfxSig_v_W, void (CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_QUERYNEWPALETTE() KOVA_WM(WM_QUERYNEWPALETTE, AfxSig_b_v, BOOL (CWnd::*)(), OnQueryNewPalette)
#define ON_WM_QUERYENDSESSION() KOVA_WM(WM_QUERYENDSESSION, AfxSig_b_v, BOOL (CWnd::*)(), OnQueryEndSession)
#define ON_WM_ENDSESSION() KOVA_WM(WM_ENDSESSION, AfxSig_v_b, void (CWnd::*)(BOOL), OnEndSession)
#define ON_WM_CANCELMODE() KOVA_WM(WM_CANCELMODE, AfxSig_v_v, void (CWnd::*)(), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() KOVA_WM(WM_SYSCOLORCHANGE, AfxSig_v_v, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_SETTINGCHANGE() KOVA_WM(WM_SETTINGCHANGE, AfxSig_v_ws, void (CWnd::*)(UINT, LPCSTR), OnSettingChange)
#define ON_WM_WININICHANGE() KOVA_WM(WM_WININICHANGE, AfxSig_v_s, void (CWnd::*)(LPCSTR), OnWinIniChange)
#define ON_WM_DEVICECHANGE() KOVA_WM(WM_DEVICECHANGE, AfxSig_b_w_up, BOOL (CWnd::*)(UINT, DWORD_PTR), OnDeviceChange)
#define ON_WM_COPYDATA() KOVA_WM(WM_COPYDATA, AfxSig_b_W_COPY, BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData)
#define ON_WM_DROPFILES() KOVA_WM(WM_DROPFILES, AfxSig_v_HDROP, void (CWnd::*)(HDROP), OnDropFiles)
#define ON_WM_SHOWWINDOW() KOVA_WM(WM_SHOWWINDOW, AfxSig_v_bw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ACTIVATE() KOVA_WM(WM_ACTIVATE, AfxSig_v_wWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() KOVA_WM(WM_ACTIVATEAPP, AfxSig_v_bh, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_MOUSEACTIVATE() KOVA_WM(WM_MOUSEACTIVATE, AfxSig_i_Www, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_SETCURSOR() KOVA_WM(WM_SETCURSOR, AfxSig_b_Www, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_GETMINMAXINFO() KOVA_WM(WM_GETMINMAXINFO, AfxSig_v_MMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() KOVA_WM(WM_WINDOWPOSCHANGING, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() KOVA_WM(WM_WINDOWPOSCHANGED, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_NCCALCSIZE() KOVA_WM(WM_NCCALCSIZE, AfxSig_v_bNCCALC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_NCHITTEST() KOVA_WM(WM_NCHITTEST, AfxSig_l_p, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_NCMOUSEMOVE() KOVA_WM(WM_NCMOUSEMOVE, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() KOVA_WM(WM_NCLBUTTONDOWN, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() KOVA_WM(WM_NCLBUTTONDBLCLK, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_MOUSEMOVE() KOVA_WM(WM_MOUSEMOVE, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() KOVA_WM(WM_LBUTTONDOWN, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() KOVA_WM(WM_LBUTTONUP, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KOVA_WM(WM_LBUTTONDBLCLK, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KOVA_WM(WM_RBUTTONDOWN, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() KOVA_WM(WM_RBUTTONUP, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() KOVA_WM(WM_RBUTTONDBLCLK, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() KOVA_WM(WM_MBUTTONDOWN, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() KOVA_WM(WM_MBUTTONUP, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() KOVA_WM(WM_MBUTTONDBLCLK, AfxSig_v_wp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEWHEEL() KOVA_WM(WM_MOUSEWHEEL, AfxSig_b_wsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_CONTEXTMENU() KOVA_WM(WM_CONTEXTMENU, AfxSig_v_Wp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_KEYDOWN() KOVA_WM(WM_KEYDOWN, AfxSig_v_www, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() KOVA_WM(WM_KEYUP, AfxSig_v_www, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() KOVA_WM(WM_CHAR, AfxSig_v_www, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() KOVA_WM(WM_SYSKEYDOWN, AfxSig_v_www, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() KOVA_WM(WM_SYSKEYUP, AfxSig_v_www, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCOMMAND() KOVA_WM(WM_SYSCOMMAND, AfxSig_v_wl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_GETDLGCODE() KOVA_WM(WM_GETDLGCODE, AfxSig_u_v, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_HSCROLL() KOVA_WM(WM_HSCROLL, AfxSig_v_wwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() KOVA_WM(WM_VSCROLL, AfxSig_v_wwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_INITMENUPOPUP() KOVA_WM(WM_INITMENUPOPUP, AfxSig_v_Mwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_MENUSELECT() KOVA_WM(WM_MENUSELECT, AfxSig_v_wwh, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_MENUCHAR() KOVA_WM(WM_MENUCHAR, AfxSig_l_wwM, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
#define ON_WM_DRAWITEM() KOVA_WM(WM_DRAWITEM, AfxSig_v_iDRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() KOVA_WM(WM_MEASUREITEM, AfxSig_v_iMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// Every WM_CTLCOLORxxx message; nCtlColor is CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR() KOVA_WM(WM_CTLCOLOR, AfxSig_h_DWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)

// ---- the control's side of its parent's notifications ----------------------
#define ON_WM_CTLCOLOR_REFLECT() KOVA_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AfxSig_h_Dw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
#define ON_WM_DRAWITEM_REFLECT() KOVA_WM(WM_REFLECT_BASE + WM_DRAWITEM, AfxSig_v_DRAW, void (CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() KOVA_WM(WM_REFLECT_BASE + WM_MEASUREITEM, AfxSig_v_MEASURE, void (CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_HSCROLL_REFLECT() KOVA_WM(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_v_ww, void (CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() KOVA_WM(WM_REFLECT_BASE + WM_VSCROLL, AfxSig_v_ww, void (CWnd::*)(UINT, UINT), VScroll)
#define ON_CONTROL_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxSig_v_v, KOVA_PMSG(void (CCmdTarget::*)(), &ThisClass::fn), nullptr},
#define ON_CONTROL_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxSig_b_v, KOVA_PMSG(BOOL (CCmdTarget::*)(), &ThisClass::fn), nullptr},
#define ON_NOTIFY_REFLECT(code, fn)                                                              \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, AfxSig_v_NMHDR_pl,                         \
     KOVA_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn), nullptr},
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                           \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, AfxSig_b_NMHDR_pl,                         \
     KOVA_PMSG(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn), nullptr},

// ---- user messages, commands, notifications --------------------------------
#define ON_MESSAGE(message, fn) \
    {message, 0, 0, 0, AfxSig_l_wl, KOVA_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::fn), nullptr},
// nMessageVariable: a UINT holding the result of RegisterWindowMessage.
#define ON_REGISTERED_MESSAGE(nMessageVariable, fn) \
    {0xC000, 0, 0, 0, AfxSig_l_wl, KOVA_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::fn), &nMessageVariable},
#define ON_THREAD_MESSAGE(message, fn) \
    {message, 0, 0, 0, AfxSig_v_wl_thread, KOVA_PMSG(void (CWinThread::*)(WPARAM, LPARAM), &ThisClass::fn), nullptr},

#define ON_COMMAND(id, fn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_v_v, KOVA_PMSG(void (CCmdTarget::*)(), &ThisClass::fn), nullptr},
// The handler returns FALSE to let the command go on to the next target.
#define ON_COMMAND_EX(id, fn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_b_w, KOVA_PMSG(BOOL (CCmdTarget::*)(UINT), &ThisClass::fn), nullptr},
#define ON_COMMAND_RANGE(id, idLast, fn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_v_w, KOVA_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::fn), nullptr},
#define ON_COMMAND_EX_RANGE(id, idLast, fn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_b_w, KOVA_PMSG(BOOL (CCmdTarget::*)(UINT), &ThisClass::fn), nullptr},
#define ON_UPDATE_COMMAND_UI(id, fn)                                                \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui,       \
     KOVA_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn), nullptr},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                                  \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui,   \
     KOVA_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn), nullptr},
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_v_v, KOVA_PMSG(void (CCmdTarget::*)(), &ThisClass::fn), nullptr},
#define ON_CONTROL_RANGE(code, id, idLast, fn)                                      \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxSig_v_w,             \
     KOVA_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::fn), nullptr},
#define ON_NOTIFY(code, id, fn)                                                     \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_v_NMHDR_pl,           \
     KOVA_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::fn), nullptr},
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                       \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxSig_v_w_NMHDR_pl,     \
     KOVA_PMSG(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::fn), nullptr},
#define ON_NOTIFY_EX(code, id, fn)                                                  \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_b_w_NMHDR_pl,         \
     KOVA_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::fn), nullptr},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, fn)                                    \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), AfxSig_b_w_NMHDR_pl,     \
     KOVA_PMSG(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::fn), nullptr},

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
