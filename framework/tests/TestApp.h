// The one application object of the window tests.
#pragma once

#include "KovaFx.h"

#include <vector>

const UINT ID_TEST_APP_CMD = 32771;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("KovaFxTest") {}
    std::vector<UINT> handled;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnAppCommand() { handled.push_back(ID_TEST_APP_CMD); }
};

extern CTestApp theTestApp;
