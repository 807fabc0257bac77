// CSystemTray: the application's icon in the taskbar's notification area. It
// owns a hidden window that receives the icon's callback messages and the
// animation timer; a right click shows the tray menu, a double click runs the
// menu's default command in the main window.
//
// A shell that refuses the icon (no notification area yet, or an explorer
// that restarts) leaves the tray created but without an icon: the icon is
// added again when the shell announces "TaskbarCreated", and IsIconShown says
// whether the user can reach the program through it.
#pragma once

#include "KovaFx.h"

#include <shellapi.h>

class CSystemTray : public CWnd {
    DECLARE_DYNAMIC(CSystemTray)
public:
    enum { kAnimationTimer = 4567, kTipLength = 63 };

    CSystemTray();
    ~CSystemTray() override;

    // Nonzero when the icon was added. The tray window is made even when the
    // shell refuses the icon. Without addIcon the icon waits, hidden, for
    // ShowIcon: adding it is a round trip to the shell's process.
    int Create(CWnd* parent, UINT callbackMessage, LPCSTR tip, HICON icon, UINT id, bool addIcon = true);
    void HideIcon();
    void ShowIcon();
    // The icon is in the notification area now.
    bool IsIconShown() const { return m_bEnabled && !m_bHidden; }
    bool IsHidden() const { return m_bHidden != 0; }
    bool IsEnabled() const { return m_bEnabled != 0; }

    int SetIconList(UINT firstId, UINT lastId);
    int Animate(UINT intervalMs, int durationSeconds);
    int StopAnimation();
    bool IsAnimating() const { return m_nAnimationTimer != 0; }
    int SetMenuDefaultItem(UINT item, BOOL byPosition);
    // The icon the notification area shows now, and the animation's icons.
    HICON GetIcon() const { return m_nid.hIcon; }
    int GetIconListSize() const { return static_cast<int>(m_icons.GetSize()); }
    HICON GetListIcon(int index) const { return m_icons[index]; }

    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The shell's Shell_NotifyIcon, replaceable by tests; returns the old one.
    typedef BOOL(WINAPI* NotifyFunction)(DWORD message, PNOTIFYICONDATAA data);
    static NotifyFunction SetNotifyFunction(NotifyFunction function);

protected:
    BOOL Notify(DWORD message);
    void OnAnimationTick();
    void RemoveIconList();
    // The command of the default item: by position, that item's id.
    UINT DefaultCommand() const;

    int m_bEnabled = 0;
    NOTIFYICONDATAA m_nid;
    int m_bHidden = 0;
    CArray<HICON, HICON> m_icons;
    UINT_PTR m_nAnimationTimer = 0;
    int m_nAnimationIndex = 0;
    DWORD m_dwAnimationStart = 0;
    int m_nAnimationSeconds = 0;
    HICON m_hSavedIcon = nullptr;
    UINT m_nDefaultItem = 0;
    BOOL m_bDefaultByPosition = TRUE;
    bool m_bCreated = false;
    UINT m_nTaskbarCreated = 0;
};
