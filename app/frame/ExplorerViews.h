// The document and the two explorer views of the main frame's template. The
// document holds no data; the views only forward creation, initial update
// and print preparation to their bases.
#pragma once

#include "KovaFx.h"

class CFileListDoc : public CDocument {
    DECLARE_DYNCREATE(CFileListDoc)
public:
    void Serialize(CArchive&) override {}
};

// The folder tree (left pane).
class CLeftView : public CTreeView {
    DECLARE_DYNCREATE(CLeftView)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnInitialUpdate() override;
};

// The file list (right pane).
class CFileListView : public CListView {
    DECLARE_DYNCREATE(CFileListView)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnInitialUpdate() override;
};
