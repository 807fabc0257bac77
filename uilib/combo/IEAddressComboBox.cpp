/*
 * Shows a shell location in an extended combo box, or the addresses kept in the TypedURLs registry
 * key, and tells m_pTarget what the user types or picks. ShowLocation loads the icons and builds
 * the fixed entries when first needed, then refills the box through ShowFolder or
 * ShowTypedAddresses. Enter in the edit field travels from the hook to OnEnter, a picked entry
 * goes through OnSelChange, and both send the target a message. Entries in the box point at data
 * owned by m_fixed or m_pathRecords, so that data must outlive them.
 */
#include "combo/IEAddressComboBox.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CIEAddressComboBox, CComboBoxEx)

BEGIN_MESSAGE_MAP(CIEAddressComboBox, CComboBoxEx)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_ADDRESS_SHOW, OnShowLocation)
    ON_MESSAGE(WM_ADDRESS_ENTER, OnEnter)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
END_MESSAGE_MAP()

namespace {

const char kTypedUrls[] = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
// The default value of this key names the program that serves the class; LoadIcons takes the icon
// for typed addresses from it.
const char kBrowserServer[] = "\\CLSID\\{0002DF01-0000-0000-C000-000000000046}\\LocalServer32";

}  // namespace

CIEAddressComboBox::CIEAddressComboBox()
{
    // The shell's allocator supplies the memory for EntryData and takes it back, so it is held
    // until the end of the destructor.
    if (FAILED(::SHGetMalloc(&m_pMalloc)))
        m_pMalloc = nullptr;
}

// The entry data goes first because freeing it needs m_pMalloc, which is released last.
// m_hSystemImages is left alone: that list belongs to the system and is shared.
CIEAddressComboBox::~CIEAddressComboBox()
{
    FreePathRecords();
    // A fixed entry owns two things: its own item list and the data block the box entry points at.
    for (FixedEntry& entry : m_fixed) {
        m_pidls.FreePidl(entry.pidl);
        FreeEntryData(entry.data);
    }
    m_fixed.clear();
    m_pidls.FreePidl(m_pidlComputer);
    m_pidls.FreePidl(m_pidlDocuments);
    m_pidls.FreePidl(m_pidlInternet);
    if (m_hBrowserImages)
        ImageList_Destroy(m_hBrowserImages);
    if (m_hPlaceholderImages)
        ImageList_Destroy(m_hPlaceholderImages);
    if (m_hBrowserIcon)
        ::DestroyIcon(m_hBrowserIcon);
    if (m_pMalloc)
        m_pMalloc->Release();
}

// ---------------------------------------------------------------------------
// Window

int CIEAddressComboBox::OnCreate(LPCREATESTRUCT lpcs)
{
    // The default handling builds the inner combo box and its edit field, so the image list and
    // the hook have to wait until it has succeeded.
    if (static_cast<int>(Default()) == -1)
        return -1;
    // The system's image list is built on its first use, a quarter of a
    // second at start-up under Wine, and nothing shows in the box before a
    // location does (ShowLocation loads it). A list of one blank icon of the
    // same size stands in meanwhile: the box takes its height from the list,
    // the band it sits in is sized from the box when it is made, and the edit
    // field leaves room for an icon only when the list has one.
    m_hPlaceholderImages = ImageList_Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                            ILC_MASK | ILC_COLOR16, 1, 1);
    // ImageList_Create only reserves room; the list holds no image until the count is set to 1.
    if (m_hPlaceholderImages && ImageList_SetImageCount(m_hPlaceholderImages, 1))
        SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hPlaceholderImages));
    HookEdit();
    return 0;
}

// A box attached to an existing window gets no WM_CREATE here, so this is where its edit field is
// hooked. For a box made by Create the edit field does not exist yet, and OnCreate hooks it.
void CIEAddressComboBox::PreSubclassWindow()
{
    CComboBoxEx::PreSubclassWindow();
    HookEdit();
}

void CIEAddressComboBox::HookEdit()
{
    // Called from both PreSubclassWindow and OnCreate, so a second call must leave an existing
    // hook in place.
    if (m_editHook.IsHooked())
        return;
    HWND edit = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL));
    if (edit)
        m_editHook.HookWindow(edit);
}

void CIEAddressComboBox::OnDestroy()
{
    // The system's image list is shared: the box must not destroy it.
    SendMessage(CBEM_SETIMAGELIST, 0, 0);
    // At WM_DESTROY the child windows still exist, so the hook comes off while the edit field is
    // there.
    m_editHook.HookWindow(nullptr);
    Default();
}

LRESULT CIEAddressComboBox::CEditHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        // The edit field sits in a plain combo box, which itself sits in the extended one; two
        // steps up reach the window whose message map has WM_ADDRESS_ENTER.
        HWND combo = ::GetParent(m_hWnd);
        HWND box = combo ? ::GetParent(combo) : nullptr;
        // Posted, not sent: the key message is finished before OnEnter calls the target, which may
        // change the text in this very field.
        if (box)
            ::PostMessageA(box, WM_ADDRESS_ENTER, 0, 0);
        // The key stops here, so the controls below don't act on Enter as well.
        return 0;
    }
    return CCSubclassWnd::WindowProc(msg, wp, lp);
}

// The item list stays the sender's. ShowLocation keeps only copies of its parts, so with
// SendMessage it need live no longer than the call.
LRESULT CIEAddressComboBox::OnShowLocation(WPARAM wParam, LPARAM)
{
    ShowLocation(reinterpret_cast<LPCITEMIDLIST>(wParam));
    return 1;
}

CString CIEAddressComboBox::GetEditText()
{
    CString text;
    HWND edit = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL));
    if (edit)
        CWnd::FromHandle(edit)->GetWindowText(text);
    return text;
}

void CIEAddressComboBox::SetEditText(LPCSTR pszText)
{
    HWND edit = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL));
    if (edit)
        ::SetWindowTextA(edit, pszText);
}

// The target gets 1 in wParam when typed addresses are on show and 0 for folders. The text pointer
// leads into m_strText, which a later Enter or choice overwrites, so a target that needs it longer
// must copy it.
LRESULT CIEAddressComboBox::OnEnter(WPARAM, LPARAM)
{
    m_strText = GetEditText();
    if (m_pTarget && m_pTarget->GetSafeHwnd())
        m_pTarget->SendMessage(WM_ADDRESS_ENTER, m_bHistoryShown ? 1 : 0,
                               reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strText)));
    return 1;
}

void CIEAddressComboBox::OnSelChange()
{
    const int item = GetCurSel();
    if (item < 0)
        return;
    // The chosen entry's text: the edit field takes it only after this notification.
    char text[MAX_PATH * 2] = "";
    COMBOBOXEXITEMA cbi = {};
    cbi.mask = CBEIF_TEXT;
    cbi.iItem = item;
    cbi.pszText = text;
    // The size is counted in characters, which for the ANSI structure equals the bytes of the
    // buffer.
    cbi.cchTextMax = sizeof text;
    GetItem(&cbi);
    m_strText = text;
    if (!m_pTarget || !m_pTarget->GetSafeHwnd())
        return;
    // The target gets its own copy of the item list, because it may answer with a new location,
    // and ShowFolder then frees the path records behind the entries. The copy isn't freed here, so
    // it is the receiver's to free. For a typed address it is null and the text alone tells the
    // choice.
    EntryData* data = GetEntryData(item);
    LPITEMIDLIST copy = data && data->pidlAbs ? m_pidls.CopyPidl(data->pidlAbs) : nullptr;
    m_pTarget->SendMessage(WM_ADDRESS_CHOSEN, reinterpret_cast<WPARAM>(copy),
                           reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strText)));
}

// Even an empty handler takes the reflected notification, so the parent's own handler doesn't see
// it.
void CIEAddressComboBox::OnDropDown() {}

// ---------------------------------------------------------------------------
// Entries

CIEAddressComboBox::EntryData* CIEAddressComboBox::NewEntryData(IShellFolder* pFolder, LPITEMIDLIST pidlItem,
                                                               LPITEMIDLIST pidlAbs)
{
    // Takes over both item lists, also when the allocation fails, so callers can pass fresh copies
    // straight in and must not free them afterwards.
    auto* data = static_cast<EntryData*>(m_pMalloc->Alloc(sizeof(EntryData)));
    if (!data) {
        m_pidls.FreePidl(pidlItem);
        m_pidls.FreePidl(pidlAbs);
        return nullptr;
    }
    // Alloc neither clears nor constructs the block, so each field has to be assigned here. The
    // folder gets a reference of its own, which FreeEntryData gives back; callers keep and release
    // theirs.
    data->pFolder = pFolder;
    if (pFolder)
        pFolder->AddRef();
    data->pidlItem = pidlItem;
    data->pidlAbs = pidlAbs;
    return data;
}

// Accepts null, since NewEntryData can return it and a fixed entry then stores it.
void CIEAddressComboBox::FreeEntryData(EntryData* data)
{
    if (!data)
        return;
    if (data->pFolder)
        data->pFolder->Release();
    m_pidls.FreePidl(data->pidlItem);
    m_pidls.FreePidl(data->pidlAbs);
    m_pMalloc->Free(data);
}

// Box entries may still point at these records, so ShowFolder empties the box before it calls
// this.
void CIEAddressComboBox::FreePathRecords()
{
    for (EntryData* data : m_pathRecords)
        FreeEntryData(data);
    m_pathRecords.clear();
}

// Null means either that the item could not be read or that it carries no data, as with typed
// addresses; callers must test for it.
CIEAddressComboBox::EntryData* CIEAddressComboBox::GetEntryData(int nItem)
{
    COMBOBOXEXITEMA cbi = {};
    cbi.mask = CBEIF_LPARAM;
    cbi.iItem = nItem;
    return GetItem(&cbi) ? reinterpret_cast<EntryData*>(cbi.lParam) : nullptr;
}

// Failure is -1 because 0 is a real indent, that of the desktop.
int CIEAddressComboBox::GetIndent(int nItem)
{
    COMBOBOXEXITEMA cbi = {};
    cbi.mask = CBEIF_INDENT;
    cbi.iItem = nItem;
    return GetItem(&cbi) ? cbi.iIndent : -1;
}

int CIEAddressComboBox::AppendEntry(LPCSTR pszName, int image, int openImage, int indent, EntryData* data)
{
    COMBOBOXEXITEMA cbi = {};
    cbi.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
    // Index -1 appends at the end, so the order of calls is the order on screen. The box copies
    // the text but stores only the pointer to the data, which stays the caller's to free.
    cbi.iItem = -1;
    cbi.pszText = const_cast<LPSTR>(pszName);
    cbi.iImage = image;
    cbi.iSelectedImage = openImage;
    cbi.iIndent = indent;
    cbi.lParam = reinterpret_cast<LPARAM>(data);
    return InsertItem(&cbi);
}

// ---------------------------------------------------------------------------
// Showing a location

void CIEAddressComboBox::ShowLocation(LPCITEMIDLIST pidl)
{
    // If the system list could not be had, the handle stays null and the next location tries
    // again.
    if (!m_hSystemImages)
        LoadIcons();
    // Has to come before the comparison below, since it fetches m_pidlInternet. The desktop entry
    // is added without conditions, so the build runs once.
    if (m_fixed.empty())
        BuildFixedEntries();
    if (pidl && m_pidlInternet && m_pidls.IsEqualPidl(nullptr, pidl, m_pidlInternet))
        ShowTypedAddresses();
    else
        ShowFolder(pidl);
}

void CIEAddressComboBox::LoadIcons()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, kBrowserServer, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char path[MAX_PATH] = "";
        DWORD size = sizeof path - 1;
        DWORD type = 0;
        if (::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS)
            size = 0;
        // A registry string may lack its final zero. One byte was held back for it, and a failed
        // read has set size to 0, which leaves an empty path.
        path[std::min<DWORD>(size, sizeof path - 1)] = 0;
        ::RegCloseKey(key);
        CString file(path);
        // A path with spaces may be stored in quotes, which ExtractIconExA would take as part of
        // the name.
        if (!file.IsEmpty() && file[0] == '"')
            file = file.Mid(1);
        if (!file.IsEmpty() && file[file.GetLength() - 1] == '"')
            file = file.Left(file.GetLength() - 1);
        if (file.Find('%') >= 0) {
            char expanded[MAX_PATH] = "";
            const DWORD n = ::ExpandEnvironmentStringsA(file, expanded, sizeof expanded);
            // The count includes the final zero; one larger than the buffer means the text did not
            // fit, and the unexpanded path is kept.
            if (n > 0 && n <= sizeof expanded)
                file = expanded;
        }
        HICON small = nullptr;
        // Index 1 asks for the second icon in the program, and only in its small size.
        if (!file.IsEmpty() && ::ExtractIconExA(file, 1, nullptr, &small, 1) > 0 && small) {
            if (m_hBrowserIcon)
                ::DestroyIcon(m_hBrowserIcon);
            m_hBrowserIcon = small;
        }
        if (m_hBrowserImages)
            ImageList_Destroy(m_hBrowserImages);
        m_hBrowserImages = ImageList_Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                            ILC_MASK | ILC_COLOR16, 1, 1);
        // The image list makes its own copy, so the icon handle is still ours to destroy. The icon
        // becomes image 0, the index ShowTypedAddresses gives its entries.
        if (m_hBrowserImages && m_hBrowserIcon)
            ImageList_AddIcon(m_hBrowserImages, m_hBrowserIcon);
    }
    SHFILEINFOA sfi = {};
    // With SHGFI_SYSICONINDEX the return value is the system image list itself. The path serves
    // only to make the call.
    HIMAGELIST system = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (system) {
        m_hSystemImages = system;
        if (GetSafeHwnd())
            SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(system));
    }
}

void CIEAddressComboBox::BuildFixedEntries()
{
    LPITEMIDLIST desktop = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) || !desktop)
        desktop = m_pidls.CopyPidl(m_pidls.GetDesktopPidl());
    // A folder the system can't supply stays null, and the comparisons with it are then skipped.
    if (!m_pidlComputer && FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &m_pidlComputer)))
        m_pidlComputer = nullptr;
    if (!m_pidlDocuments && FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &m_pidlDocuments)))
        m_pidlDocuments = nullptr;
    if (!m_pidlInternet && FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_INTERNET, &m_pidlInternet)))
        m_pidlInternet = nullptr;

    // The desktop's pidl field stays null, which keeps ShowFolder from looking for it as a step on
    // a path.
    FixedEntry entry = {};
    m_pidls.GetFileInfoName(desktop, entry.name);
    m_pidls.GetIcons(desktop, entry.image, entry.openImage);
    entry.level = 0;
    entry.data = NewEntryData(nullptr, m_pidls.CopyItemAt(desktop, 0), m_pidls.CopyPidl(desktop));
    m_fixed.push_back(entry);
    AddFolderEntries(m_pidls.GetDesktop(), desktop, 1);
    // Freed only now, because AddFolderEntries puts this list in front of each item it finds.
    m_pidls.FreePidl(desktop);
}

// Adds the subfolders of one folder in the folder's own order. It calls itself for the computer
// entry alone, so from the desktop's level 1 the drives come in at level 2.
void CIEAddressComboBox::AddFolderEntries(IShellFolder* pFolder, LPCITEMIDLIST pidlParent, int level)
{
    IEnumIDList* items = nullptr;
    // EnumObjects can succeed with S_FALSE and give no enumerator, hence the test for S_OK and not
    // just for success.
    if (!pFolder || pFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) != S_OK || !items)
        return;
    std::vector<FixedEntry> found;
    LPITEMIDLIST item = nullptr, previous = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1 && item) {
        // An enumerator that hands out its last item again has ended.
        if (previous && m_pidls.IsSameBytes(previous, item)) {
            m_pidls.FreePidl(item);
            break;
        }
        CString name;
        m_pidls.StrRetToCString(pFolder, item, SHGDN_INFOLDER, name);
        // The mask goes in as the attributes asked for and comes back as those the item has.
        ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
        LPCITEMIDLIST one[1] = {item};
        if (FAILED(pFolder->GetAttributesOf(1, one, &attributes))) {
            m_pidls.FreePidl(item);
            break;
        }
        // The item before is kept one turn longer for the comparison above, then freed here; the
        // last one is freed after the loop.
        m_pidls.FreePidl(previous);
        previous = item;
        // Only folders with something beneath them pass: a file lacks SFGAO_FOLDER, and a folder
        // without subfolders returns exactly that bit.
        if (!(attributes & SFGAO_FOLDER) || attributes == SFGAO_FOLDER)
            continue;
        FixedEntry entry = {};
        entry.pidl = m_pidls.CopyPidl(item);
        entry.level = level;
        LPITEMIDLIST abs = m_pidls.Concatenate(pidlParent, item);
        // NewEntryData takes over the absolute list, so the icons are looked up before it is
        // handed on.
        m_pidls.GetIcons(abs, entry.image, entry.openImage);
        entry.name = name;
        entry.data = NewEntryData(pFolder, m_pidls.CopyPidl(item), abs);
        found.push_back(entry);
    }
    m_pidls.FreePidl(previous);
    items->Release();

    // CompareIDs puts its answer in the low 16 bits as a signed number: 0xFFFF reads as -1, so a
    // comes first. A failed comparison counts as equal, and the stable sort then keeps the order
    // of enumeration.
    std::stable_sort(found.begin(), found.end(), [pFolder](const FixedEntry& a, const FixedEntry& b) {
        const HRESULT hr = pFolder->CompareIDs(0, a.pidl, b.pidl);
        return SUCCEEDED(hr) && static_cast<short>(HRESULT_CODE(hr)) < 0;
    });
    for (FixedEntry& entry : found) {
        // The entry goes in before its children, so the drives follow the computer directly, as
        // they are to appear in the box.
        m_fixed.push_back(entry);
        const bool computer = m_pidlComputer && entry.data &&
                              m_pidls.IsEqualPidl(nullptr, entry.data->pidlAbs, m_pidlComputer);
        if (computer) {
            IShellFolder* sub = nullptr;
            if (SUCCEEDED(pFolder->BindToObject(entry.pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&sub))) &&
                sub) {
                AddFolderEntries(sub, entry.data->pidlAbs, level + 1);
                sub->Release();
            }
        }
    }
}

void CIEAddressComboBox::ShowFolder(LPCITEMIDLIST pidl)
{
    if (m_hSystemImages)
        SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hSystemImages));
    // The old entries point at the path records, so they leave the box before the records are
    // freed.
    ResetContent();
    FreePathRecords();
    const UINT n = CPidlManager::CountItems(pidl);
    int selected = -1;
    CString text;
    for (size_t i = 0; i < m_fixed.size(); i++) {
        const FixedEntry& entry = m_fixed[i];
        const int index = AppendEntry(entry.name, entry.image, entry.openImage, entry.level, entry.data);
        // No items in the list, or no list, means the desktop, which is always the first fixed
        // entry.
        if (n == 0) {
            if (i == 0) {
                selected = index;
                text = entry.name;
            }
            continue;
        }
        if (n == 1 && entry.data && m_pidls.IsEqualPidl(nullptr, entry.data->pidlAbs, pidl)) {
            selected = index;
            text = entry.name;
            continue;
        }
        // An entry's level is also its place in an absolute list. For computer, C:, Music (n = 3)
        // the drive has level 2 and is compared with item 2; an entry deeper than the location
        // can't be on its path.
        const UINT d = entry.level == 0 ? 1 : static_cast<UINT>(entry.level);
        if (!entry.pidl || d > n)
            continue;
        LPITEMIDLIST at = m_pidls.CopyItemAt(pidl, d);
        const bool onPath = at && m_pidls.IsSameBytes(entry.pidl, at);
        m_pidls.FreePidl(at);
        // The computer is on the path to each drive, but the drive has its own fixed entry.
        // Without this exception the steps would be added under both.
        const bool computer = m_pidlComputer && entry.data &&
                              m_pidls.IsEqualPidl(nullptr, entry.data->pidlAbs, m_pidlComputer);
        if (!onPath || computer)
            continue;
        // A location that is itself a fixed entry, such as a drive, adds no steps, so the entry's
        // own index has to stand as the selection.
        int last = index;
        // Adds the steps below the fixed entry, each indented by its depth: for computer, C:,
        // Music only k = 3 runs and puts Music under the drive. The text is overwritten at each
        // step and ends as the full path of the deepest.
        for (UINT k = d + 1; k <= n; k++) {
            LPITEMIDLIST first = m_pidls.CopyFirstItems(pidl, k);
            CString name;
            m_pidls.GetFileInfoName(first, name);
            int image = 0, openImage = 0;
            m_pidls.GetIcons(first, image, openImage);
            EntryData* data = NewEntryData(entry.data ? entry.data->pFolder : nullptr, m_pidls.CopyItemAt(first, 0),
                                           m_pidls.CopyPidl(first));
            // The records own what the temporary entries point at; m_fixed owns the rest, so the
            // two kinds are freed at different times.
            if (data)
                m_pathRecords.push_back(data);
            last = AppendEntry(name, image, openImage, static_cast<int>(k), data);
            m_pidls.GetDisplayName(first, text, nullptr, SHGDN_FORPARSING);
            m_pidls.FreePidl(first);
        }
        if (selected < 0)
            selected = last;
        // Folders without a file system path have a parsing name that begins with "::" and a class
        // id; the display name is shown instead.
        if (text.Left(2) == "::")
            m_pidls.GetFileInfoName(pidl, text);
        if (text.IsEmpty())
            text = entry.name;
    }
    if (selected >= 0)
        SetCurSel(selected);
    // Has to follow SetCurSel, which puts the entry's short name in the edit field; this replaces
    // it with the full path. SetCurSel raises no CBN_SELCHANGE, so the target isn't told of a
    // choice.
    SetEditText(text);
    m_bHistoryShown = FALSE;
}

void CIEAddressComboBox::ShowTypedAddresses()
{
    if (m_hBrowserImages)
        SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hBrowserImages));
    ResetContent();
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kTypedUrls, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; index++) {
        char name[MAX_PATH] = "";
        char data[MAX_PATH] = "";
        // The sizes are set anew for each value because the call overwrites them with the lengths
        // it found. One byte is held back for the final zero added below.
        DWORD nameSize = sizeof name - 1, dataSize = sizeof data - 1, type = 0;
        const LONG result = ::RegEnumValueA(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                            &dataSize);
        if (result == ERROR_MORE_DATA)
            continue;  // longer than an address can be: left out
        // Running out of values ends the loop here, as does any other error.
        if (result != ERROR_SUCCESS)
            break;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue;
        data[std::min<DWORD>(dataSize, sizeof data - 1)] = 0;
        // Without data the entry has no item list to offer, so OnSelChange sends the target the
        // text alone.
        AppendEntry(data, 0, 0, 0, nullptr);
    }
    ::RegCloseKey(key);
    // From here on OnEnter tells the target that the text was entered over the typed addresses,
    // until ShowFolder clears the flag.
    m_bHistoryShown = TRUE;
}
