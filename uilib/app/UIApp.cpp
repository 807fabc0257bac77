/*
 * Gives the application object its shared services: a list of paths held for transfer, shell file
 * operations, status bar texts, window class registration and translated menus and messages. The
 * list lives in one heap block that the object owns until it is replaced or the object dies.
 * Window class registration runs before the framework's own start and is undone at exit.
 * Translation goes through the language object of the running application and falls back to the
 * given text.
 */
#include "app/UIApp.h"

#include "app/AnsiNames.h"
#include "audrel.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CUIApp, CWinApp)

CUIApp::CUIApp() : CWinApp(nullptr) {}

CUIApp::~CUIApp()
{
    SetTransferList(0, nullptr);
}

// Takes over pList, which must come from malloc or be null, because it is released with free.
void CUIApp::SetTransferList(int nMode, LPWSTR pList)
{
    // Passing the current list again changes just the mode; freeing it here would leave the member
    // pointing at released memory.
    if (m_pTransferList != pList)
        free(m_pTransferList);
    m_pTransferList = pList;
    m_nTransferMode = nMode;
}

// Packs the paths into one block: "a" and "bc" need 1 + 2 + 3 = 6 characters. No path may be
// empty, as that would read as the end of the list. If memory runs out, the old list stays.
BOOL CUIApp::SetTransferList(int nMode, const std::vector<std::wstring>& paths)
{
    size_t chars = 1;  // the empty name that ends the list
    for (const std::wstring& path : paths)
        chars += path.size() + 1;
    auto* list = static_cast<LPWSTR>(malloc(chars * sizeof(WCHAR)));
    if (!list)
        return FALSE;
    LPWSTR at = list;
    for (const std::wstring& path : paths) {
        std::memcpy(at, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        at += path.size() + 1;
    }
    *at = L'\0';
    SetTransferList(nMode, list);
    return TRUE;
}

std::vector<std::wstring> CUIApp::GetTransferPaths() const
{
    std::vector<std::wstring> paths;
    for (LPCWSTR p = m_pTransferList; p && *p; p += wcslen(p) + 1)
        paths.emplace_back(p);
    return paths;
}

namespace {

// A list of names each ended by a NUL, the list by one more, in ANSI; FALSE
// when a name has no ANSI form.
bool AnsiNameList(LPCWSTR list, std::string& out)
{
    out.clear();
    // A null list succeeds with an empty string; the caller passes null on by looking at the
    // original pointer.
    if (!list)
        return true;
    for (LPCWSTR name = list; *name; name += wcslen(name) + 1) {
        CString ansi;
        if (!AnsiFormOf(name, ansi))
            return false;
        out.append(static_cast<LPCSTR>(ansi));
        out.push_back('\0');
    }
    out.push_back('\0');
    return true;
}

}  // namespace

int CUIApp::RunShellOperationW(SHFILEOPSTRUCTW& op)
{
    std::string from, to;
    // One name without an ANSI form sends the whole operation to the wide shell call, bypassing
    // RunShellOperation, so no name is replaced by a wildcard.
    if (!AnsiNameList(op.pFrom, from) || !AnsiNameList(op.pTo, to))
        return ::SHFileOperationW(&op);
    SHFILEOPSTRUCTA ansi = {};
    ansi.hwnd = op.hwnd;
    ansi.wFunc = op.wFunc;
    ansi.pFrom = from.c_str();
    ansi.pTo = op.pTo ? to.c_str() : nullptr;
    ansi.fFlags = op.fFlags;
    const int result = RunShellOperation(ansi);
    // Callers read the abort flag from their own structure, so it has to be copied back.
    op.fAnyOperationsAborted = ansi.fAnyOperationsAborted;
    return result;
}

BOOL CUIApp::SetStatusPaneText(UINT nIndicator, LPCSTR pszText)
{
    CFrameWnd* frame = GetMainFrame();
    CControlBar* found = frame ? frame->GetControlBar(AFX_IDW_STATUS_BAR) : nullptr;
    // The type check must come before the cast, since the control bar found under this ID could be
    // of another class.
    if (!found || !found->IsKindOf(RUNTIME_CLASS(CStatusBar)) || !found->GetSafeHwnd())
        return FALSE;
    auto* bar = static_cast<CStatusBar*>(found);
    int pane = bar->CommandToIndex(nIndicator);
    if (pane < 0 || !bar->SetPaneText(pane, pszText ? pszText : "", TRUE))
        return FALSE;
    // Paints at once, so the text shows even while a long task keeps the message loop waiting.
    bar->UpdateWindow();
    return TRUE;
}

BOOL CUIApp::SetStatusPaneText(UINT nIndicator, const std::wstring& text)
{
    CFrameWnd* frame = GetMainFrame();
    CControlBar* found = frame ? frame->GetControlBar(AFX_IDW_STATUS_BAR) : nullptr;
    // The bar is offered the wide text first. SendMessage returns after handling, so the pointer
    // to text stays valid throughout; a zero answer leads to the ANSI form.
    if (!found || !found->GetSafeHwnd() ||
        !found->SendMessage(WM_UI_SETPANETEXTWIDE, nIndicator, reinterpret_cast<LPARAM>(&text)))
        return SetStatusPaneText(nIndicator, CString(text.c_str()));
    return TRUE;
}

// Zero parts are left out. With 3 folders, 12 files and 5242880 bytes, untranslated, the pane
// reads " 3 folder(s) 12 file(s) 5.00MB".
void CUIApp::ShowListedStatus(const UIPathInfo& info)
{
    CString text, part;
    if (info.nFolders) {
        part.Format(" %u %s", static_cast<unsigned>(info.nFolders), UITranslate("folder(s)"));
        text += part;
    }
    if (info.nFiles) {
        part.Format(" %u %s", static_cast<unsigned>(info.nFiles), UITranslate("file(s)"));
        text += part;
    }
    if (info.nSize) {
        part.Format(" %.2fMB", info.nSize / 1048576.0);
        text += part;
    }
    SetStatusPaneText(57633, "");
    SetStatusPaneText(0, text);
}

BOOL CUIApp::InitInstance()
{
    // An empty class name skips registration, which would otherwise return false and stop the
    // start.
    if (!m_strWndClass.IsEmpty() && !RegisterWindowClass())
        return FALSE;
    return CWinApp::InitInstance();
}

BOOL CUIApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinApp::PreTranslateMessage(pMsg);
}

int CUIApp::ExitInstance()
{
    // The flag is set just when this object registered the class, so a class that was already
    // there is left alone.
    if (m_bClassRegistered) {
        ::UnregisterClassA(m_strWndClass, AfxGetInstanceHandle());
        m_bClassRegistered = FALSE;
    }
    return CWinApp::ExitInstance();
}

bool CUIApp::RegisterWindowClass()
{
    if (m_strWndClass.IsEmpty())
        return false;
    HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = m_strWndClass;
    if (m_nIconID != 0) {
        LPCSTR name = MAKEINTRESOURCEA(LOWORD(m_nIconID));
        HINSTANCE res = AfxGetResourceHandle();
        // Icons are looked up in the resource module first, then in the program itself.
        if (!::FindResourceA(res, name, RT_GROUP_ICON))
            res = instance;
        wc.hIcon = ::LoadIconA(res, name);
        wc.hIconSm = static_cast<HICON>(::LoadImageA(res, name, IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        // A missing small icon is reported, but registration goes on.
        if (!wc.hIconSm)
            ShowErrorMessage("Error in load icon!", 0);
    }
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExA(instance, m_strWndClass, &existing))
        return true;
    if (!::RegisterClassExA(&wc)) {
        ShowErrorMessage("Class Registration Error!", 0);
        return false;
    }
    m_bClassRegistered = TRUE;
    return true;
}

// With a window given, the answer is its parent frame; otherwise it is the main window, or null if
// that is not a frame.
CFrameWnd* CUIApp::GetMainFrame(CWnd* wnd)
{
    if (wnd)
        return wnd->GetParentFrame();
    return m_pMainWnd && m_pMainWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(m_pMainWnd) : nullptr;
}

// Searches the documents of the first template and returns the first view of the class or one
// derived from it.
CObject* CUIApp::FindView(CRuntimeClass* cls)
{
    POSITION tpos = GetFirstDocTemplatePosition();
    if (!tpos)
        return nullptr;
    CDocTemplate* tmpl = GetNextDocTemplate(tpos);
    POSITION dpos = tmpl->GetFirstDocPosition();
    while (dpos) {
        CDocument* doc = tmpl->GetNextDoc(dpos);
        POSITION vpos = doc->GetFirstViewPosition();
        while (vpos) {
            CView* view = doc->GetNextView(vpos);
            if (view && view->IsKindOf(cls))
                return view;
        }
    }
    return nullptr;
}

// Handles the items of this menu alone; submenus are not entered.
int CUIApp::TranslateMenu(CMenu* menu)
{
    int count = static_cast<int>(menu->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        int length = ::GetMenuStringA(menu->m_hMenu, pos, nullptr, 0, MF_BYPOSITION);
        // Separators have no text and are skipped.
        if (length <= 0)
            continue;
        std::vector<char> text(2 * length + 2, '\0');
        if (::GetMenuStringA(menu->m_hMenu, pos, text.data(), static_cast<int>(text.size()), MF_BYPOSITION) <= 0)
            continue;
        // Only the text changes: a submenu, the check mark and the state stay.
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STRING;
        // UITranslate may hand back the same pointer, so the buffer must live until the item is
        // set.
        mii.dwTypeData = const_cast<char*>(UITranslate(text.data()));
        ::SetMenuItemInfoA(menu->m_hMenu, pos, TRUE, &mii);
    }
    return 1;
}

CUIApp* UIGetApp()
{
    CWinApp* app = AfxGetApp();
    return app && app->IsKindOf(RUNTIME_CLASS(CUIApp)) ? static_cast<CUIApp*>(app) : nullptr;
}

// The result may be the argument itself, so it is valid no longer than that text. Null comes back
// only for null.
const char* UITranslate(const char* text)
{
    CUIApp* app = UIGetApp();
    if (!app || !app->m_pLang || !text)
        return text;
    const char* translated = app->m_pLang->GetText(text);
    return translated ? translated : text;
}

// A code of 0 shows the text of the last system error above the given text, a negative code is
// looked up as a system error itself, and a positive one shows the given text alone.
void ShowErrorMessage(const char* text, int code)
{
    bool wantSystemText = code <= 0;
    // Read before any other call can overwrite the last error.
    DWORD error = code == 0 ? ::GetLastError() : static_cast<DWORD>(code);
    CString message;
    if (wantSystemText) {
        char* buffer = nullptr;
        DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                   reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
        if (n && buffer) {
            // The system's texts end in a line break of their own.
            while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r' || buffer[n - 1] == ' '))
                buffer[--n] = '\0';
            message = buffer;
        }
        // FormatMessage allocated this buffer, so LocalFree must release it.
        if (buffer)
            ::LocalFree(buffer);
    }
    if (!message.IsEmpty())
        message += "\n";
    if (text)
        message += text;
    AfxMessageBox(message, MB_ICONHAND);
}
