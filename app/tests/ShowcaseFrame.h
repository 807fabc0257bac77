// The main frame for the showcases as Kova.exe makes it: a view of the
// application's document (the tree's selection reaches the file list through
// it), opened at a start folder. Without the document the file list stays an
// empty pane under a black header strip.
#pragma once

#include "KovaApp.h"
#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"
#include "res/Resource.h"

inline bool OpenShowcaseFrame(CKovaApp* app, CMainFrame* frame, LPCSTR startFolder)
{
    auto* tmpl = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFileListDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CLeftView));
    app->AddDocTemplate(tmpl);
    CDocument* doc = tmpl->CreateNewDocument();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CLeftView);
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = tmpl;
    if (!doc || !frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
        return false;
    app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, FALSE);
    app->WriteProfileInt("Settings", "FromFixLocation", 1);
    app->WriteProfileString("Settings", "FixedLocation", startFolder);
    app->OpenStartFolder();
    return true;
}
