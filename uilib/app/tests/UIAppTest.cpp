// The application base: its window class, the error box, view look-up and
// menu translation through the real language table.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TestUIApp.h"
#include "audrel.h"

#include <string>

namespace {

using kova::testing::ClearMessageBoxes;
using kova::testing::MessageBoxes;

// The name is looked up under the application's own instance, since a window class belongs to the
// module that registered it.
bool ClassExists(const char* name)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    return ::GetClassInfoExA(AfxGetInstanceHandle(), name, &wc) != 0;
}

// These tests share the one global theUIApp, so whatever a test sets there has to be put back
// before the next one runs.
class UIAppClass : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may end with its class still registered, as the one with the missing icon does.
        // The exit runs while m_strWndClass still holds the name of that class, so the name is
        // emptied only afterwards.
        if (theUIApp.m_bClassRegistered)
            theUIApp.ExitInstance();
        theUIApp.m_strWndClass.Empty();
        theUIApp.m_nIconID = 0;
        ClearMessageBoxes();
    }
};

TEST_F(UIAppClass, WithoutANameNothingIsRegistered)
{
    // An empty name makes RegisterWindowClass answer false, yet InitInstance must succeed: having
    // no class of its own is a normal state, not a failed registration, and no box may appear.
    EXPECT_FALSE(theUIApp.RegisterWindowClass());
    EXPECT_TRUE(theUIApp.InitInstance());
    EXPECT_FALSE(theUIApp.m_bClassRegistered);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(UIAppClass, OwnClassIsRegisteredAndRemovedAtExit)
{
    theUIApp.m_strWndClass = "KovaUIOwnClass";
    EXPECT_TRUE(theUIApp.InitInstance());
    EXPECT_TRUE(theUIApp.m_bClassRegistered);
    EXPECT_TRUE(ClassExists("KovaUIOwnClass"));
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(::GetClassInfoExA(AfxGetInstanceHandle(), "KovaUIOwnClass", &wc));
    // The style is compared as a whole, so an added CS_HREDRAW or CS_VREDRAW would fail here too.
    // With a null brush the system paints no background for windows of this class.
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    theUIApp.ExitInstance();
    EXPECT_FALSE(theUIApp.m_bClassRegistered);
    EXPECT_FALSE(ClassExists("KovaUIOwnClass"));
}

TEST_F(UIAppClass, AnExistingClassIsAcceptedAndNotUnregistered)
{
    // The class is registered past theUIApp, so that RegisterWindowClass meets a name that is
    // already taken.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = "KovaUIForeignClass";
    ASSERT_NE(::RegisterClassA(&wc), 0);
    theUIApp.m_strWndClass = "KovaUIForeignClass";
    EXPECT_TRUE(theUIApp.InitInstance());
    // The flag stays FALSE although the start succeeded. It records who registered the class, and
    // ExitInstance must leave a class alone that it did not register; the test therefore removes
    // the class itself at the end.
    EXPECT_FALSE(theUIApp.m_bClassRegistered);
    theUIApp.ExitInstance();
    EXPECT_TRUE(ClassExists("KovaUIForeignClass"));
    ::UnregisterClassA("KovaUIForeignClass", AfxGetInstanceHandle());
}

TEST_F(UIAppClass, AMissingIconIsReportedAndTheClassStillRegisters)
{
    theUIApp.m_strWndClass = "KovaUINoIcon";
    // The value is 70247, whose low word is 4711. A resource name with a non-zero high word is
    // taken for the address of a string, so the upper bits must be cut off before the icon is
    // loaded.
    theUIApp.m_nIconID = 0x10000 | 4711;  // only the low word names the icon
    EXPECT_TRUE(theUIApp.RegisterWindowClass());
    EXPECT_TRUE(theUIApp.m_bClassRegistered);
    // One box and a true result together: a missing icon is told to the user but does not stop the
    // registration.
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Error in load icon!"), std::string::npos);
}

TEST_F(UIAppClass, AFailedRegistrationStopsTheStart)
{
    // No system takes a class name this long.
    theUIApp.m_strWndClass = CString(std::string(300, 'k').c_str());
    // Unlike the empty name, a name that was given and refused makes InitInstance fail. The single
    // box shows that the failure is reported once on its way up.
    EXPECT_FALSE(theUIApp.InitInstance());
    EXPECT_FALSE(theUIApp.m_bClassRegistered);
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Class Registration Error!"), std::string::npos);
}

// The expected text is asked from the system instead of being written down, so the test holds for
// any display language. The result is empty when the system knows no text for the code.
std::string SystemText(DWORD code)
{
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of its own buffer in the pointer, hence
    // the cast, and the caller must free it with LocalFree. IGNORE_INSERTS keeps placeholders such
    // as %1 from asking for arguments that are not passed.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text(buffer ? buffer : "", n);
    if (buffer)
        ::LocalFree(buffer);
    // System messages end in a line break, which would otherwise stand before the "\n" that the
    // expected text adds. A message "Not found.\r\n" becomes "Not found."; the full stop stays.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

TEST(UIAppErrorBox, ShowsTheSystemTextOfTheCodeAndTheCallersText)
{
    struct Case {
        const char* name;
        int code;
        DWORD lastError;
        std::string expected;
    };
    // E_OUTOFMEMORY is 0x8007000E, which as an int is -2147024882. That sign is what marks the
    // code as an HRESULT for ShowErrorMessage.
    const HRESULT outOfMemory = E_OUTOFMEMORY;
    const Case cases[] = {
        {"a positive code shows the text alone", 5, 0, "Cannot open"},
        {"code 0 takes the last error", 0, ERROR_FILE_NOT_FOUND, SystemText(ERROR_FILE_NOT_FOUND) + "\nCannot open"},
        {"an HRESULT", static_cast<int>(outOfMemory), 0, SystemText(outOfMemory) + "\nCannot open"},
    };
    // An empty system text would make the expected strings below meaningless, so the test stops
    // here if either is missing.
    ASSERT_FALSE(SystemText(ERROR_FILE_NOT_FOUND).empty());
    ASSERT_FALSE(SystemText(outOfMemory).empty());
    for (const Case& c : cases) {
        // The boxes are cleared before the last error is set, so that nothing runs between
        // SetLastError and ShowErrorMessage that could change the code the second case depends on.
        ClearMessageBoxes();
        ::SetLastError(c.lastError);
        ShowErrorMessage("Cannot open", c.code);
        auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, c.expected) << c.name;
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND)) << c.name;
    }
    ClearMessageBoxes();
}

// ---- views of documents of two templates

class CDocA : public CDocument {
    DECLARE_DYNCREATE(CDocA)
};
IMPLEMENT_DYNCREATE(CDocA, CDocument)

class CViewA : public CView {
    DECLARE_DYNCREATE(CViewA)
};
IMPLEMENT_DYNCREATE(CViewA, CView)

class CViewB : public CView {
    DECLARE_DYNCREATE(CViewB)
};
IMPLEMENT_DYNCREATE(CViewB, CView)

class CViewC : public CViewB {
    // Derived from CViewB, so that a search for CViewB can be answered by an object of a derived
    // class.
    DECLARE_DYNCREATE(CViewC)
};
IMPLEMENT_DYNCREATE(CViewC, CViewB)

TEST(UIAppViews, FindViewLooksAtTheFirstTemplateOnly)
{
    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CViewA)), nullptr) << "no template yet";

    auto* first = new CSingleDocTemplate(1, RUNTIME_CLASS(CDocA), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CViewA));
    auto* second = new CSingleDocTemplate(2, RUNTIME_CLASS(CDocA), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CViewB));
    theUIApp.AddDocTemplate(first);
    theUIApp.AddDocTemplate(second);

    CDocA docOne, docTwo;
    // The documents live on the stack. With auto-delete left on, the framework would delete a
    // document when its last view is removed.
    docOne.m_bAutoDelete = docTwo.m_bAutoDelete = FALSE;
    first->AddDocument(&docOne);
    second->AddDocument(&docTwo);
    auto* viewA = static_cast<CView*>(RUNTIME_CLASS(CViewA)->CreateObject());
    auto* viewC = static_cast<CView*>(RUNTIME_CLASS(CViewC)->CreateObject());
    auto* viewB = static_cast<CView*>(RUNTIME_CLASS(CViewB)->CreateObject());
    docOne.AddView(viewA);
    docOne.AddView(viewC);
    docTwo.AddView(viewB);

    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CViewA)), viewA);
    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CViewB)), viewC) << "a derived view of the first template counts";
    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CViewC)), viewC);
    // Both views of the first document are a CView; the one added first is returned.
    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CView)), viewA);
    docOne.RemoveView(viewC);
    // viewB still hangs on docTwo at this point, so the null shows that the second template is not
    // searched even when the first has no match.
    EXPECT_EQ(theUIApp.FindView(RUNTIME_CLASS(CViewB)), nullptr) << "the second template's view is never found";

    // Views leave their documents before they are deleted, and documents leave their templates
    // before they go out of scope, so no list keeps a pointer to a dead object.
    docOne.RemoveView(viewA);
    docTwo.RemoveView(viewB);
    delete static_cast<CObject*>(viewA);
    delete static_cast<CObject*>(viewB);
    delete static_cast<CObject*>(viewC);
    first->RemoveDocument(&docOne);
    second->RemoveDocument(&docTwo);
}

// ---- menu translation with a language file read by the real CLang

class UIAppLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is given as lines of text=translation. \xd6 is the capital O with umlaut in
        // the Western code page, one byte, as the menu functions used here take ANSI text.
        ASSERT_TRUE(UseGermanTexts(lang_, "&File=&Datei\r\n&Open=\xd6&ffnen\r\n&Recent=&Zuletzt\r\n"));
    }
    // The application does not own the table and lang_ dies with the fixture, so the pointer must
    // go first.
    void TearDown() override { theUIApp.m_pLang = nullptr; }
    CLang lang_;
};

// Items are addressed by position, because an item that opens a submenu has no command id to find
// it by. Texts longer than 63 characters would be cut.
std::string ItemText(HMENU menu, int pos)
{
    char text[64] = {};
    ::GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST_F(UIAppLanguage, TranslateMenuChangesTextsInPlaceAndKeepsSubmenus)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Once appended with MF_POPUP the submenu belongs to the menu and is destroyed with it, so it
    // is not freed here.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuA(sub, MF_STRING, 7, "&Open");
    menu.AppendMenu(MF_STRING | MF_CHECKED, 100, "&Open");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 101, "Untranslated");

    // Two items get a new text, at positions 0 and 2, and the result is still 1: it is not a count
    // of the translated items.
    EXPECT_EQ(theUIApp.TranslateMenu(&menu), 1);
    EXPECT_EQ(ItemText(menu, 0), "\xd6&ffnen");
    EXPECT_EQ(menu.GetMenuItemID(0), 100u);
    EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(ItemText(menu, 2), "&Zuletzt");
    EXPECT_EQ(::GetSubMenu(menu, 2), sub) << "the submenu stays";
    EXPECT_EQ(ItemText(sub, 0), "&Open") << "a submenu's own items are its business";
    EXPECT_EQ(ItemText(menu, 3), "Untranslated");
    EXPECT_TRUE(menu.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(UIAppLanguage, TextsWithoutTableComeBackUnchanged)
{
    EXPECT_STREQ(UITranslate("&File"), "&Datei");
    // UITranslate reads the pointer at each call, so taking the table away takes effect at once.
    theUIApp.m_pLang = nullptr;
    EXPECT_STREQ(UITranslate("&File"), "&File");
}

}  // namespace
