#include "TestUIApp.h"

#include "TestEnv.h"
#include "audrel.h"

#include <direct.h>

CTestUIApp theUIApp;

bool UseGermanTexts(CLang& lang, const std::string& texts)
{
    std::string root = kova::testing::ScratchDir() + "lang";
    _mkdir(root.c_str());
    _mkdir((root + "\\nls").c_str());
    if (!kova::testing::WriteFile(root + "\\nls.ini", "en,English\r\nde,Deutsch\r\n") ||
        !kova::testing::WriteFile(root + "\\nls\\de.txt", texts) || lang.Init(root.c_str()) != 0 ||
        lang.SetLang("de") != 0)
        return false;
    theUIApp.m_pLang = &lang;
    return true;
}
