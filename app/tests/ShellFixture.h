// What the tests of the start-up pieces share: the main frame made as the
// document template makes it, and a recording stand-in for the shell's
// Shell_NotifyIcon.
#pragma once

#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"

#include <vector>

struct NotifyCall {
    DWORD message;
    HICON icon;
    UINT flags;
};

// Records every call; NIM_ADD answers as scripted.
class RecordingShell {
public:
    RecordingShell();
    ~RecordingShell();
    static std::vector<NotifyCall> calls;
    static BOOL acceptAdd;
    std::vector<HICON> IconsOf(DWORD message) const;

private:
    CSystemTray::NotifyFunction previous_;
};

// A main frame, hidden, as the application's main window; destroyed with the object.
class MainFrameHost {
public:
    MainFrameHost();
    ~MainFrameHost();
    CMainFrame* frame() const { return frame_; }

private:
    CMainFrame* frame_ = nullptr;
    CWnd* previousMain_ = nullptr;
};

// The main frame as start-up makes it: both panes are views of one document,
// which is how the tree's selection reaches the list. The application's main
// window while it lives.
class DocumentFrameHost {
public:
    DocumentFrameHost();
    ~DocumentFrameHost();
    CMainFrame* frame() const { return frame_; }

private:
    CSingleDocTemplate* tmpl_;
    CFileListDoc doc_;
    CMainFrame* frame_ = nullptr;
    CWnd* previousMain_ = nullptr;
};
