#include "dlg/FileDialog.h"

#include "app/WinApp.h"
#include "core/Module.h"
#include "SystemLibrary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Room for a real multiple selection from the start (names typed into the
// box never announce themselves); a larger selection grows it.
const size_t kMultipleNames = 16384;

POSITION ToPosition(size_t offset)
{
    return reinterpret_cast<POSITION>(static_cast<uintptr_t>(offset) + 1);
}

size_t FromPosition(POSITION pos)
{
    return static_cast<size_t>(reinterpret_cast<uintptr_t>(pos)) - 1;
}

CString NamePart(const CString& path)
{
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            cut = i;
    return path.Mid(cut + 1);
}

CString ErrorText(DWORD error)
{
    CString text;
    if (error == FNERR_BUFFERTOOSMALL)
        text = "Too many files were selected at once; nothing was opened.";
    else if (error == FNERR_INVALIDFILENAME)
        text = "The file name is not valid.";
    else
        text.Format("The file dialog could not be shown (error 0x%lX).", static_cast<unsigned long>(error));
    return text;
}

// The hook's child dialog gets the object; the structure handed to
// WM_INITDIALOG carries it in lCustData.
UINT_PTR CALLBACK KovaFileDialogHook(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return 0;
    const OPENFILENAMEA* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    CFileDialog* dlg = ofn ? reinterpret_cast<CFileDialog*>(ofn->lCustData) : nullptr;
    if (!dlg || !dlg->SubclassWindow(hWnd))
        return 0;
    try {
        return static_cast<UINT_PTR>(dlg->OnInitDialog());
    } catch (...) {
        return 0;  // nothing may unwind into the system dialog
    }
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    m_pParentWnd = pParentWnd;
    m_ofn = {};
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags;
    m_names.assign(MAX_PATH, '\0');
    if (lpszFileName)
        std::strncpy(m_names.data(), lpszFileName, m_names.size() - 1);
    m_ofn.lpstrFile = m_names.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_names.size());
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFilter) {
        m_filter.assign(lpszFilter, lpszFilter + std::strlen(lpszFilter));
        std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
        // Two NULs end the list whatever the caller's string ended with.
        m_filter.push_back('\0');
        m_filter.push_back('\0');
        m_ofn.lpstrFilter = m_filter.data();
    }
}

INT_PTR CFileDialog::DoModal()
{
    // Whatever window owns it, on whichever thread.
    ModalHold hold;
    // Take the caller's buffer and initial name into ours, sized for the selection.
    char* callerBuffer = m_ofn.lpstrFile != m_names.data() ? m_ofn.lpstrFile : nullptr;
    size_t callerSize = callerBuffer ? m_ofn.nMaxFile : 0;
    const char* initial = callerBuffer ? callerBuffer : m_names.data();
    size_t initialSize = callerBuffer ? callerSize : m_names.size();
    size_t size = std::max<size_t>((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? kMultipleNames : MAX_PATH, callerSize);
    std::vector<char> names(size, '\0');
    if (initial && initialSize > 0)
        std::memcpy(names.data(), initial, strnlen(initial, std::min(initialSize, size) - 1));
    m_names.swap(names);
    m_ofn.lpstrFile = m_names.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_names.size());
    m_ofn.nFileOffset = 0;
    m_ofn.nFileExtension = 0;

    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = KovaFileDialogHook;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && !m_ofn.hInstance)
        m_ofn.hInstance = AfxGetResourceHandle();
    // Some systems show the dialog without a child template they cannot
    // find, and so without any of the caller's additions: refuse instead.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) &&
        !::FindResourceA(m_ofn.hInstance, m_ofn.lpTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG))) {
        m_names.assign(m_names.size(), '\0');
        AfxMessageBox(ErrorText(CDERR_FINDRESFAILURE), MB_ICONEXCLAMATION);
        return IDCANCEL;
    }
    // The system dialog disables its owner itself.
    if (!m_ofn.hwndOwner)
        m_ofn.hwndOwner = CModalOwner(m_pParentWnd).GetSafeHwnd();

    using ShowFn = BOOL(WINAPI*)(LPOPENFILENAMEA);
    using ErrorFn = DWORD(WINAPI*)();
    static const auto open = KovaSystemProc<ShowFn>("comdlg32.dll", "GetOpenFileNameA");
    static const auto save = KovaSystemProc<ShowFn>("comdlg32.dll", "GetSaveFileNameA");
    static const auto lastError = KovaSystemProc<ErrorFn>("comdlg32.dll", "CommDlgExtendedError");
    ShowFn show = m_bOpenFileDialog ? open : save;
    BOOL ok = show ? show(&m_ofn) : FALSE;
    // Without the system's dialog library there is no dialog to show: said
    // as the dialog's own failure to start would be.
    DWORD error = ok ? 0 : lastError ? lastError() : CDERR_INITIALIZATION;
    m_retired.clear();
    if (m_hWnd)
        UnsubclassWindow();  // the child dialog is gone with the system's
    if (!ok) {
        m_names.assign(m_names.size(), '\0');
        if (error != 0)
            AfxMessageBox(ErrorText(error), MB_ICONEXCLAMATION);
        return IDCANCEL;
    }

    // The caller's buffer gets the result only whole: part of a selection would
    // look like a smaller selection.
    if (callerBuffer) {
        size_t used = 0;
        while (used + 1 < m_names.size() && (m_names[used] != '\0' || m_names[used + 1] != '\0'))
            ++used;
        used += 2;
        if (used <= callerSize)
            std::memcpy(callerBuffer, m_names.data(), used);
    }
    return IDOK;
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || static_cast<int>(hdr->code) > static_cast<int>(CDN_FIRST) ||
        static_cast<int>(hdr->code) < static_cast<int>(CDN_LAST))
        return CDialog::OnNotify(wParam, lParam, pResult);

    OPENFILENAMEA* dialogOfn = reinterpret_cast<const OFNOTIFYA*>(hdr)->lpOFN;
    // The dialog keeps the filter index up to date in the structure it reports.
    if (dialogOfn && dialogOfn != &m_ofn)
        m_ofn.nFilterIndex = dialogOfn->nFilterIndex;
    LRESULT result = 0;
    switch (hdr->code) {
    case CDN_INITDONE:
        // The system has sized the dialog by now: over its owner, on the screen.
        CWnd::FromHandle(::GetParent(m_hWnd))->CenterWindow();
        OnInitDone();
        break;
    case CDN_SELCHANGE:
        GrowForSelection(dialogOfn);
        OnFileNameChange();
        break;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        break;
    case CDN_TYPECHANGE:
        OnTypeChange();
        break;
    case CDN_FILEOK:
        result = OnFileNameOK() ? 1 : 0;
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    *pResult = result;
    return TRUE;
}

void CFileDialog::GrowForSelection(OPENFILENAMEA* pDialogOfn)
{
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
        return;
    HWND dialog = ::GetParent(m_hWnd);
    // With no buffer both report the length they need, NUL included.
    LRESULT folder = ::SendMessageA(dialog, CDM_GETFOLDERPATH, 0, 0);
    LRESULT spec = ::SendMessageA(dialog, CDM_GETSPEC, 0, 0);
    if (folder < 0 || spec < 0)
        return;
    // The names come back without their quotes and blanks: the folder, the
    // spec's length and the final NUL are always enough.
    size_t need = static_cast<size_t>(folder) + static_cast<size_t>(spec) + 2;
    if (need <= m_names.size())
        return;
    std::vector<char> bigger(std::max(need, m_names.size() * 2), '\0');
    std::memcpy(bigger.data(), m_names.data(), m_names.size());
    m_retired.push_back(std::move(m_names));
    m_names.swap(bigger);
    m_ofn.lpstrFile = m_names.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_names.size());
    if (pDialogOfn && pDialogOfn != &m_ofn) {
        pDialogOfn->lpstrFile = m_ofn.lpstrFile;
        pDialogOfn->nMaxFile = m_ofn.nMaxFile;
    }
}

const char* CFileDialog::Names() const
{
    return m_ofn.lpstrFile;
}

size_t CFileDialog::NamesCapacity() const
{
    return m_ofn.lpstrFile ? m_ofn.nMaxFile : 0;
}

bool CFileDialog::IsMultiple() const
{
    // Only the separator before the first name tells the two forms apart:
    // whatever follows a single path's NUL may be left from the initial name.
    size_t offset = m_ofn.nFileOffset;
    return offset > 0 && offset < NamesCapacity() && Names()[offset - 1] == '\0';
}

POSITION CFileDialog::GetStartPosition() const
{
    if (NamesCapacity() == 0 || Names()[0] == '\0')
        return nullptr;
    return ToPosition(IsMultiple() ? m_ofn.nFileOffset : 0);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* names = Names();
    size_t capacity = NamesCapacity();
    size_t offset = pos ? FromPosition(pos) : capacity;
    pos = nullptr;
    if (offset >= capacity)
        return CString();
    size_t length = strnlen(names + offset, capacity - offset);
    CString name(names + offset, static_cast<int>(length));
    if (!IsMultiple())
        return name;

    size_t next = offset + length + 1;
    if (next < capacity && names[next] != '\0')
        pos = ToPosition(next);
    CString path(names, static_cast<int>(strnlen(names, capacity)));
    // A drive's root already ends in a backslash.
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    return path + name;
}

CString CFileDialog::GetPathName() const
{
    POSITION pos = GetStartPosition();
    return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const
{
    return NamePart(GetPathName());
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
