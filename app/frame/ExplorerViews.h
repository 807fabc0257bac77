// The document and the two explorer views of the main frame's template. The
// document holds no data; the views only forward creation, initial update
// and print preparation to their bases.
#pragma once

#include "KovaFx.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"

class CFileListDoc : public CDocument {
    DECLARE_DYNCREATE(CFileListDoc)
public:
    void Serialize(CArchive&) override {}
};

// The folder tree (left pane).
class CLeftView : public CIEShellTreeView {
    DECLARE_DYNCREATE(CLeftView)
public:
    // While start-up holds the frame's late work (CMainFrame::HoldLateWork),
    // a view's first update leaves its tree empty: the finishing step fills
    // it with the start folder once the window answers (the desktop's
    // enumeration is the longest step of the frame's creation).
    BOOL PopulateTree(LPCSTR pszPath) override;
};

// The file list (right pane).
class CFileListView : public CIEShellListView {
    DECLARE_DYNCREATE(CFileListView)
};
