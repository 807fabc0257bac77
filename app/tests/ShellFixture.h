// What the tests of the start-up pieces share: the main frame made as the
// document template makes it, and a recording stand-in for the shell's
// Shell_NotifyIcon.
#pragma once

#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"

#include <string>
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

// Folder names beyond the ANSI code page (and one it holds), each with a
// sibling that the "?" of its ANSI form would match as a wildcard.
struct NameAndSibling {
    const wchar_t* name;
    const wchar_t* sibling;
};
inline constexpr NameAndSibling kFolderNamesAndSiblings[] = {
    {L"\u00c5ngstr\u00f6m", L"Angstrom"},                  // Latin-1: the code page holds it
    {L"caf\u00e9 \u65e5\u672c", L"caf\u00e9 ab"},          // ANSI form "caf\u00e9 ??"
    {L"\u041f\u0440\u0438\u0432\u0435\u0442", L"abcdef"},  // Cyrillic
    {L"\u65e5\u672c\u8a9e", L"abc"},                       // CJK
    {L"e\u0301te\u0301", L"eatec"},                        // combining marks
};

// A file's bytes, or "(none)" where no file is.
std::string ReadOrNone(const std::wstring& path);
