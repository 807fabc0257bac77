// An explorer frame made as the application makes its main window: its
// views belong to a document of the application's first template (where the
// frame's navigation and CUIApp::FindView look), the tree view being the
// real shell tree view.
#pragma once

#include "TestUIApp.h"
#include "UiTestIds.h"
#include "frames/ExplorerFrameWnd.h"
#include "shell/ShellTreeView.h"

#include <gtest/gtest.h>

class CExplorerTestDoc : public CDocument {
    DECLARE_DYNCREATE(CExplorerTestDoc)
};

// The document and the frame; the frame deletes itself with its window.
class ExplorerTestFrame {
public:
    ~ExplorerTestFrame() { Close(); }
    void Open(CUIExplorerFrameWnd* frame)
    {
        if (!theUIApp.GetFirstDocTemplatePosition())
            theUIApp.AddDocTemplate(new CSingleDocTemplate(IDR_TEST_MENU, RUNTIME_CLASS(CExplorerTestDoc),
                                                           RUNTIME_CLASS(CUIExplorerFrameWnd),
                                                           RUNTIME_CLASS(CIEShellTreeView)));
        POSITION pos = theUIApp.GetFirstDocTemplatePosition();
        tmpl_ = theUIApp.GetNextDocTemplate(pos);
        doc_.m_bAutoDelete = FALSE;
        tmpl_->AddDocument(&doc_);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CIEShellTreeView);
        context.m_pCurrentDoc = &doc_;
        ASSERT_TRUE(frame->Create(nullptr, "Kova", WS_OVERLAPPEDWINDOW, CRect(20, 20, 820, 620), nullptr, nullptr, 0,
                                  &context));
        hwnd_ = frame->m_hWnd;
    }
    void Close()
    {
        if (::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        if (tmpl_)
            tmpl_->RemoveDocument(&doc_);
        tmpl_ = nullptr;
    }
    HWND Hwnd() const { return hwnd_; }

private:
    CDocTemplate* tmpl_ = nullptr;
    CExplorerTestDoc doc_;
    HWND hwnd_ = nullptr;
};
