// The one application object of the library's tests, and what they share.
#pragma once

#include "app/UIApp.h"

class CTestUIApp : public CUIApp {
public:
    CTestUIApp() { m_pszAppName = "KovaUITest"; }
};

extern CTestUIApp theUIApp;
