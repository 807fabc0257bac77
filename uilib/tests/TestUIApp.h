// The one application object of the library's tests, and what they share.
#pragma once

#include "app/UIApp.h"

#include <string>

class CTestUIApp : public CUIApp {
public:
    CTestUIApp() { m_pszAppName = "KovaUITest"; }
};

extern CTestUIApp theUIApp;

// Writes a German language file of these texts ("key=text" lines) into the
// scratch folder, loads it into lang through the real CLang and makes it the
// application's table. False when any step fails.
bool UseGermanTexts(CLang& lang, const std::string& texts);
