// CSplashWnd: the picture (bitmap 102) shown while the main window is built.
// When it ends (750 ms later) it reveals the main window maximized, unless
// start-up keeps the explorer hidden (a file given on the command line).
#pragma once

#include "KovaFx.h"

class CSplashWnd : public CWnd {
    DECLARE_DYNAMIC(CSplashWnd)
public:
    enum { kTimer = 1, kDelayMs = 750 };

    static void EnableSplashScreen(BOOL enable);
    static BOOL IsSplashEnabled();
    // True when a splash now shows. Nothing when disabled or one exists.
    static bool ShowSplashScreen(CWnd* parent);
    // The one splash, or null.
    static CSplashWnd* GetInstance();
    // What the splash's end does: the main window shown maximized and
    // activated, unless it is kept hidden.
    static void RevealMainWindow();
    // Start-up keeps the explorer hidden: the splash's end leaves it so.
    static void KeepMainWindowHidden(bool keep);

protected:
    CSplashWnd() = default;
    ~CSplashWnd() override;
    BOOL Create(CWnd* parent);
    void PostNcDestroy() override;

    CBitmap m_bitmap;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
};
