#include "TestKovaApp.h"

#include "TestEnv.h"

CKovaApp theApp;

TestHostWindow::TestHostWindow()
{
    hwnd_ = ::CreateWindowExA(0, "STATIC", "Kova test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 480, 360,
                              nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

TestHostWindow::~TestHostWindow()
{
    if (hwnd_)
        ::DestroyWindow(hwnd_);
}

std::string ScratchPath(const std::string& name)
{
    return kova::testing::ScratchDir() + name;
}
