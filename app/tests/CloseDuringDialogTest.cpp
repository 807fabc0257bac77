// Closing the program while a handler of the main frame waits in a modal
// dialog: the tray's Exit and the floating window's close reach the frame
// through that dialog's loop, and the frame closes only once the handler has
// returned. A double click on the floating window starts no guide meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "ModalScript.h"
#include "Pump.h"
#include "ShellFixture.h"
#include "TestKovaApp.h"
#include "frame/ExplorerViews.h"
#include "res/Resource.h"
#include "win/ThreadState.h"
#include "wizard/WizardFloat.h"

namespace {

// The main frame on the heap, as the application's main window: it deletes
// itself when it closes.
CMainFrame* NewMainFrame()
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CLeftView);
    auto* frame = static_cast<CMainFrame*>(RUNTIME_CLASS(CMainFrame)->CreateObject());
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return nullptr;
    theApp.m_pMainWnd = frame;
    return frame;
}

// Pumps this thread's messages until the window is gone or the bound passes;
// the WM_QUIT its end posts is taken on the way.
bool PumpUntilGone(HWND window, DWORD ms)
{
    return PumpUntil([&] { return !::IsWindow(window); }, ms) != FALSE;
}

TEST(CloseDuringDialog, TheFrameWaitsForTheDialogsHandlerAndTheFloatingWindowStartsNoGuide)
{
    struct Opener {
        const char* what;
        UINT command;
    } openers[] = {{"find", ID_FIND}, {"options", ID_OPTIONS}, {"language wizard", ID_LANGUAGE}};
    struct Closer {
        const char* what;
        std::function<void(HWND frame, CWizardFloatDlg* floating)> close;
    } closers[] = {
        // The tray menu's "E&xit" is posted to the main window.
        {"tray exit", [](HWND frame, CWizardFloatDlg*) { ::PostMessageA(frame, WM_COMMAND, ID_APP_EXIT, 0); }},
        {"floating window's close", [](HWND, CWizardFloatDlg* floating) { floating->SendMessage(WM_CLOSE); }},
    };
    CWnd* previousMain = theApp.m_pMainWnd;
    for (const Opener& opener : openers) {
        for (const Closer& closer : closers) {
            SCOPED_TRACE(std::string(opener.what) + ", " + closer.what);
            CMainFrame* frame = NewMainFrame();
            ASSERT_NE(nullptr, frame);
            HWND hwnd = frame->GetSafeHwnd();
            auto* floating = new CWizardFloatDlg(frame);
            ASSERT_TRUE(floating->Create());
            HWND dialog = nullptr;
            bool guideOpened = true, frameDuringDialog = false;
            std::function<void()> finish = [&] {
                frameDuringDialog = ::IsWindow(hwnd) != FALSE;
                ::PostMessageA(dialog, WM_CLOSE, 0, 0);
            };
            WhenModal([&] {
                dialog = AfxGetWndThreadState().hWndModal;
                // Runs after the messages posted below: inside the guide's
                // loop when the double click started one, else in this one
                // once the close has been handled.
                WhenModal([&] {
                    HWND guide = FindThreadWindow("What are you going to do?");
                    guideOpened = guide != nullptr;
                    if (!guide)
                        return finish();
                    ::PostMessageA(guide, WM_COMMAND, IDCANCEL, 0);
                    WhenModal(finish);
                });
                floating->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
                closer.close(hwnd, floating);
            });
            ::SendMessageA(hwnd, WM_COMMAND, opener.command, 0);
            EXPECT_NE(nullptr, dialog);
            EXPECT_FALSE(guideOpened);
            EXPECT_TRUE(frameDuringDialog);
            // Once the handler has returned, the close that waited goes through.
            EXPECT_TRUE(PumpUntilGone(hwnd, 5000));
            if (::IsWindow(hwnd))
                frame->DestroyWindow();
            floating->DestroyWindow();
            delete floating;
            modal_script::Pending() = nullptr;
            MSG quit;
            ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            theApp.m_pMainWnd = previousMain;
        }
    }
}

// A window of another thread, as the player window is on its own: the file
// dialog its Open button asks for is owned by it, so the frame is neither
// disabled nor in a loop of its own while the dialog runs.
class OtherThreadWindow {
public:
    OtherThreadWindow()
    {
        HANDLE made = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, made] {
            window_ = ::CreateWindowExA(0, "STATIC", "player", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                        nullptr, nullptr);
            threadId_ = ::GetCurrentThreadId();
            ::SetEvent(made);
            MSG msg;
            while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
                ::DispatchMessageA(&msg);
            ::DestroyWindow(window_);
        });
        ::WaitForSingleObject(made, 10000);
        ::CloseHandle(made);
    }
    ~OtherThreadWindow()
    {
        ::PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return window_; }

private:
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

// The tray's Exit while the file dialog of the player window's Open button
// runs: the frame stays until the dialog has ended (it was closed under the
// dialog, and the engine with it), then closes.
TEST(CloseDuringDialog, AFileDialogOwnedByAnotherThreadsWindowHoldsTheClose)
{
    CWnd* previousMain = theApp.m_pMainWnd;
    CMainFrame* frame = NewMainFrame();
    ASSERT_NE(nullptr, frame);
    HWND hwnd = frame->GetSafeHwnd();
    OtherThreadWindow player;
    ASSERT_NE(nullptr, player.hwnd());
    HWND dialog = nullptr;
    bool frameDuringDialog = false;
    WhenModal([&] {
        dialog = FindThreadWindow("Please input the file name(s)");
        ::PostMessageA(hwnd, WM_COMMAND, ID_APP_EXIT, 0);
        // After the Exit and what it posted.
        WhenModal([&] {
            frameDuringDialog = ::IsWindow(hwnd) != FALSE;
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    });
    // As the player's event thread asks: answered at once, the dialog runs
    // from the main thread's queue.
    ::SendMessageA(hwnd, kMsgOpenFiles, reinterpret_cast<WPARAM>(player.hwnd()), 0);
    EXPECT_TRUE(PumpUntilGone(hwnd, 10000));
    EXPECT_NE(nullptr, dialog);
    EXPECT_TRUE(frameDuringDialog);
    if (::IsWindow(hwnd))
        frame->DestroyWindow();
    modal_script::Pending() = nullptr;
    MSG quit;
    ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    theApp.m_pMainWnd = previousMain;
}

}  // namespace
