// CUIWindowPlacement: a window's placement (the system's record) kept in the
// application's profile as ten integers, WindowCmd to WindowBottom. A missing
// WindowCmd means that nothing was ever stored.
#pragma once

#include "KovaFx.h"

class CUIWindowPlacement : public WINDOWPLACEMENT {
public:
    CUIWindowPlacement();

    // False, and the record untouched, when the section holds no placement.
    bool ReadProfile(const char* section);
    void WriteProfile(const char* section);
    // Applies the stored placement to the window, only when its normal
    // rectangle shows at least partly on the screen.
    bool Restore(const char* section, CWnd* wnd);
    void Save(const char* section, CWnd* wnd);

    int m_nStoredCmd = -1;  // the WindowCmd read last; -1 nothing stored
};
