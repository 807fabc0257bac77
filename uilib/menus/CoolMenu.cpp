// The cool-menu manager: converting popup items to owner-drawn ones and back,
// measuring and drawing them, their mnemonics and the shell's help texts.
#include "menus/CoolMenu.h"

#include "app/UIApp.h"
#include "gdi/SysBitmaps.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

IMPLEMENT_DYNAMIC(CCCoolMenuManager, CCSubclassWnd)

namespace {

// Every record alive in the process. An item's data is trusted as a record
// only when it is in here: reading a signature through the data of somebody
// else's owner-drawn item would crash on a small number or a freed pointer.
std::set<CoolMenuItem*>& LiveRecords()
{
    // Built on the first call, so records can be made at any point of the program's start. The set
    // is shared by the managers of the process.
    static std::set<CoolMenuItem*> records;
    return records;
}

// The limit for one item's text or help text. Buffers are one byte longer and zeroed first, so the
// text in them stays terminated.
const int kMaxText = 260;

// A copy of what the menu says about one item. When the item can't be read the fields keep these
// zeros, which callers see as a plain item without data.
struct MenuItemState {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    CString text;
};

// Reads an item in two steps, since the text may be asked for only when the item has one. A
// converted item comes back with an empty text: its text then lives in the CoolMenuItem that its
// data points to.
MenuItemState ReadItem(HMENU menu, UINT item, bool byPosition)
{
    MenuItemState s;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_CHECKMARKS;
    if (!::GetMenuItemInfoA(menu, item, byPosition, &mii))
        return s;
    s.type = mii.fType;
    s.state = mii.fState;
    s.id = mii.wID;
    s.submenu = mii.hSubMenu;
    s.data = mii.dwItemData;
    s.checked = mii.hbmpChecked;
    s.unchecked = mii.hbmpUnchecked;
    // MFT_STRING is 0 and can't be tested as a bit, so a text item is one with none of the other
    // kinds set.
    if (!(s.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP))) {
        char text[kMaxText + 1] = {};
        MENUITEMINFOA t = {};
        t.cbSize = sizeof(t);
        t.fMask = MIIM_STRING;
        t.dwTypeData = text;
        t.cch = kMaxText;
        if (::GetMenuItemInfoA(menu, item, byPosition, &t))
            s.text = text;
    }
    return s;
}

// Returns the data as the menu holds it, which may be the address of a record; GetItemData looks
// through the record instead. A failed read gives 0, which FromData turns into null.
ULONG_PTR RawData(HMENU menu, UINT item, bool byPosition)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    return ::GetMenuItemInfoA(menu, item, byPosition, &mii) ? mii.dwItemData : 0;
}

// With MIIM_DATA as the sole mask bit, the item's type, text and state stay as they are.
void SetData(HMENU menu, UINT item, bool byPosition, ULONG_PTR data)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    mii.dwItemData = data;
    ::SetMenuItemInfoA(menu, item, byPosition, &mii);
}

// Calls the shell's menu object with every item's own data in place.
class PreviousDataScope {
public:
    // With a null record, DetachItemData puts the item's previous data back and returns the record
    // it took off, or null. The index in records_ is the item's position. Until the scope ends the
    // menu does not carry its records, so FreeOrphans must not run in between: it would take
    // converted items for orphans.
    PreviousDataScope(CCCoolMenuManager* mgr, HMENU menu) : mgr_(mgr), menu_(menu)
    {
        int count = ::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
            records_.push_back(mgr_->DetachItemData(CMenu::FromHandle(menu), i, nullptr, true));
    }
    // The records go back by index, so position i must still be the same item here. A record
    // destroyed meanwhile is refused by FromData inside DetachItemData and is not written into the
    // menu.
    ~PreviousDataScope()
    {
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i])
                mgr_->DetachItemData(CMenu::FromHandle(menu_), static_cast<UINT>(i), records_[i], true);
    }

private:
    CCCoolMenuManager* mgr_;
    HMENU menu_;
    std::vector<CoolMenuItem*> records_;
};

// Tries IContextMenu3 first, because its HandleMenuMsg2 returns a result, which WM_MENUCHAR needs.
// IContextMenu2 handles the message without a result, so 0 is returned, as it is when the object
// offers neither. QueryInterface adds a reference, hence the Release in both branches.
LRESULT HandleShellMenuMsg(IContextMenu* object, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    IContextMenu3* cm3 = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&cm3))) && cm3) {
        cm3->HandleMenuMsg2(msg, wp, lp, &result);
        cm3->Release();
        return result;
    }
    IContextMenu2* cm2 = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&cm2))) && cm2) {
        cm2->HandleMenuMsg(msg, wp, lp);
        cm2->Release();
    }
    return result;
}

// CharUpperA converts a single character when the high part of the pointer is zero: 0x6E ("n")
// comes back as 0x4E ("N"). The cast through BYTE keeps a character above 0x7F from being
// sign-extended into what looks like an address.
char Upper(char c)
{
    return static_cast<char>(reinterpret_cast<UINT_PTR>(
        ::CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<BYTE>(c))))));
}

// The ternary raster operation that paints the brush where the source is black
// and leaves the destination where it is white.
const DWORD kRopDSPDxax = 0x00E20746;

}  // namespace

// ---- records

CoolMenuItem* CoolMenuItem::Create()
{
    auto* item = new CoolMenuItem;
    // Records have to be made through Create: one that is not in the set is treated by FromData
    // and Destroy as foreign data.
    LiveRecords().insert(item);
    return item;
}

// The record owns its icon and one reference to the shell object. Erasing from the set comes first
// and decides: a null, foreign or already destroyed pointer is not found, and the function returns
// without reading through it.
void CoolMenuItem::Destroy(CoolMenuItem* item)
{
    if (!item || !LiveRecords().erase(item))
        return;
    if (item->icon)
        ::DestroyIcon(item->icon);
    if (item->contextMenu)
        item->contextMenu->Release();
    item->signature = 0;
    delete item;
}

// The order of the tests matters: the signature is read only after the address was found among the
// live records. Null means that the data belongs to somebody else, and callers then leave the item
// alone.
CoolMenuItem* CoolMenuItem::FromData(ULONG_PTR data)
{
    auto* item = reinterpret_cast<CoolMenuItem*>(data);
    if (!data || !LiveRecords().count(item) || item->signature != kSignature)
        return nullptr;
    return item;
}

// Frees the records whose item or popup is gone. Nothing tells the manager when a popup is
// destroyed, so it looks for the record's address in the data of the popup the record names.
void CoolMenuItem::FreeOrphans()
{
    // The item data of each popup the records name, read once per popup.
    std::map<HMENU, std::set<ULONG_PTR>> carried;
    std::vector<CoolMenuItem*> orphans;
    for (CoolMenuItem* item : LiveRecords()) {
        // A record without a menu names no popup to search, and one with a shell object belongs to
        // the shell menu and has its own lifetime.
        if (!item->menu || item->contextMenu)
            continue;
        auto found = carried.find(item->menu);
        if (found == carried.end()) {
            std::set<ULONG_PTR> data;
            // A destroyed popup's handle may name a new popup by now: only
            // an item that carries the record keeps it.
            if (::IsMenu(item->menu))
                for (int i = 0, n = ::GetMenuItemCount(item->menu); i < n; ++i)
                    data.insert(RawData(item->menu, static_cast<UINT>(i), true));
            found = carried.emplace(item->menu, std::move(data)).first;
        }
        // For a destroyed popup the set is empty, so its records all end up here.
        if (!found->second.count(reinterpret_cast<ULONG_PTR>(item)))
            orphans.push_back(item);
    }
    // Destroy erases from the set that the loop above walks through, which would invalidate its
    // iterator; hence the separate list.
    for (CoolMenuItem* item : orphans)
        Destroy(item);
}

// Counts the records of the whole process, not those of one manager.
size_t CoolMenuItem::LiveCount()
{
    return LiveRecords().size();
}

// ---- the manager

CCCoolMenuManager::CCCoolMenuManager()
{
    // Radio items carry the framework's radio bitmap as their check mark:
    // it becomes a dot of 4 or 5 pixels, black on white, centred.
    HBITMAP radio = AfxGetRadioCheckBitmap();
    BITMAP bm = {};
    if (!radio || !::GetObject(radio, sizeof(bm), &bm))
        return;
    // The bitmap belongs to the framework, so it is painted over in place and selected out again,
    // but not deleted. The new look therefore shows wherever the framework uses this bitmap.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = ::SelectObject(dc, radio);
    RECT all = {0, 0, bm.bmWidth, bm.bmHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    // The dot keeps the same margin on both sides. For a width of 13, dx is 6 - 2 = 4 and the dot
    // spans 4 to 9, 5 pixels; for 12 it spans 4 to 8, 4 pixels.
    int dx = bm.bmWidth / 2 - 2, dy = bm.bmHeight / 2 - 2;
    ::Ellipse(dc, dx, dy, bm.bmWidth - dx, bm.bmHeight - dy);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
}

CCCoolMenuManager::~CCCoolMenuManager()
{
    Destroy();
    // Records that a living popup still carries stay, because the menu goes on pointing to them.
    CoolMenuItem::FreeOrphans();
    if (m_pHelpSource)
        m_pHelpSource->Release();
}

// The window is kept as well as hooked, since OnMenuSelect starts from it when it looks for the
// frame that shows the help text.
void CCCoolMenuManager::Install(CWnd* wnd)
{
    m_pFrame = wnd;
    HookWindow(wnd->GetSafeHwnd());
}

void CCCoolMenuManager::Uninstall()
{
    m_pFrame = nullptr;
    HookWindow(nullptr);
}

// Measuring, drawing and menu characters stop here when the item is one of ours; otherwise the
// message goes on to the hooked window through the base class.
LRESULT CCCoolMenuManager::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // The toolbar pictures were mapped to the old system colours and the menu font is cached, so
    // both have to be made again.
    case WM_SYSCOLORCHANGE:
    case WM_WININICHANGE:
        Refresh();
        break;
    case WM_MEASUREITEM:
        if (OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)))
            return TRUE;
        break;
    case WM_DRAWITEM:
        if (OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp)))
            return TRUE;
        break;
    case WM_INITMENUPOPUP:
        // The window updates the commands' states first.
        CCSubclassWnd::WindowProc(msg, wp, lp);
        OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)), LOWORD(lp), HIWORD(lp));
        // The base class has had the message already; a break would deliver it a second time.
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp));
        break;
    case WM_MENUCHAR: {
        LRESULT result = OnMenuChar(LOBYTE(LOWORD(wp)), HIWORD(wp), CMenu::FromHandle(reinterpret_cast<HMENU>(lp)));
        // Zero means no match. A match on position 0 is still non-zero, since the action code sits
        // in the high word.
        if (result)
            return result;
        break;
    }
    default:
        break;
    }
    return CCSubclassWnd::WindowProc(msg, wp, lp);
}

// Empties what was loaded: pictures, command maps, font and accelerators. Converted popups and
// their records are not touched. With the image list gone, the next LoadToolbar sets the image
// size anew.
void CCCoolMenuManager::Destroy()
{
    m_ilButtons.DeleteImageList();
    m_ilTemp.DeleteImageList();
    m_mapIDtoImage.RemoveAll();
    m_mapMenuToID.RemoveAll();
    m_szBitmap = CSize(0, 0);
    m_szButton = CSize(0, 0);
    m_arToolbarID.RemoveAll();
    m_fontMenu.DeleteObject();
    LoadAccel(nullptr);
}

// The ids are copied first because Destroy empties m_arToolbarID and LoadToolbar fills it again.
// Loading in the same order keeps the same toolbar in charge of a command that several of them
// contain.
void CCCoolMenuManager::Refresh()
{
    CDWordArray ids;
    for (int i = 0; i < m_arToolbarID.GetSize(); ++i)
        ids.Add(m_arToolbarID[i]);
    Destroy();
    for (int i = 0; i < ids.GetSize(); ++i)
        LoadToolbar(ids[i]);
}

// A zero width or height falls back to 16 or 15. The button leaves 2 pixels on each side of the
// image, so 16 x 15 gives 20 x 19. Returns the previous image size.
CSize CCCoolMenuManager::SetImageSize(CSize size)
{
    CSize old = m_szBitmap;
    m_szBitmap = CSize(size.cx ? size.cx : 16, size.cy ? size.cy : 15);
    m_szButton = CSize(m_szBitmap.cx + 4, m_szBitmap.cy + 4);
    return old;
}

// Adds a toolbar's pictures to the shared image list and maps its commands to them. FALSE means
// the resource is absent, too short, without a bitmap or of another image size.
BOOL CCCoolMenuManager::LoadToolbar(UINT id)
{
    LPCSTR name = MAKEINTRESOURCEA(id);
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(instance, name, MAKEINTRESOURCEA(241));
    // The search goes on in the program's own module. The instance has to follow, because the
    // bitmap is loaded from the same module further down.
    if (!res) {
        instance = AfxGetInstanceHandle();
        res = ::FindResourceA(instance, name, MAKEINTRESOURCEA(241));
    }
    HGLOBAL global = res ? ::LoadResource(instance, res) : nullptr;
    const WORD* data = global ? static_cast<const WORD*>(::LockResource(global)) : nullptr;
    DWORD size = res ? ::SizeofResource(instance, res) : 0;
    // Four words come first, the last of them the item count, then one word per item: 3 items need
    // 8 + 6 = 14 bytes. The test for 8 bytes stands before data[3] is read.
    if (!data || size < 8 || size < 8 + 2u * data[3])
        return FALSE;
    CSize image(data[1], data[2]);
    int count = data[3];
    const WORD* items = data + 4;

    HBITMAP bitmap = AfxLoadSysColorBitmap(instance, ::FindResourceA(instance, name, RT_BITMAP));
    if (!bitmap)
        return FALSE;
    // The first toolbar fixes the size; an image list holds pictures of one size, so a later
    // toolbar with another size is refused.
    if (!m_ilButtons.GetSafeHandle()) {
        SetImageSize(image);
        m_ilButtons.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 0, 10);
        m_ilTemp.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 0, 10);
    } else if (image != m_szBitmap) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    COLORREF face = ::GetSysColor(COLOR_3DFACE);
    m_ilButtons.SetBkColor(face);
    // The loaded bitmap has its grey background mapped to the face colour, so masking that colour
    // makes the background transparent. The result is the index of the first new picture, or
    // negative on failure.
    int first = ImageList_AddMasked(m_ilButtons, bitmap, face);
    ::DeleteObject(bitmap);
    if (first < 0)
        return FALSE;
    // A zero item is a separator and has no picture, so next stays put. With first = 0 and the
    // items 100, 0, 101, command 100 gets picture 0 and 101 gets picture 1.
    int next = first;
    for (int i = 0; i < count; ++i) {
        WORD cmd = items[i];
        if (cmd == 0)
            continue;
        int known = -1;
        // The first toolbar with a command wins, but a repeated command still uses up its picture
        // in the bitmap, so next moves on regardless.
        if (!m_mapIDtoImage.Lookup(cmd, known) || known < 0)
            m_mapIDtoImage[cmd] = next;
        ++next;
    }
    m_arToolbarID.Add(id);
    return TRUE;
}

// Copies the table and links the entries of one command into a chain. The old copy goes first, so
// a null or empty table leaves no accelerators. The map points into m_pAccel, so both must be
// cleared together.
void CCCoolMenuManager::LoadAccel(HACCEL accel)
{
    m_mapIDtoAccel.RemoveAll();
    delete[] m_pAccel;
    m_pAccel = nullptr;
    m_nAccelCount = 0;
    if (!accel)
        return;
    int count = ::CopyAcceleratorTableA(accel, nullptr, 0);
    if (count <= 0)
        return;
    m_pAccel = new ACCEL[count];
    m_nAccelCount = ::CopyAcceleratorTableA(accel, m_pAccel, count);
    for (int i = 0; i < m_nAccelCount; ++i) {
        WORD cmd = m_pAccel[i].cmd;
        ACCEL* previous = nullptr;
        // The cmd field is reused as the distance back to the previous entry of the same command.
        // If entries 0 and 3 both have command 100, entry 3 gets 3, entry 0 gets 0 and the map
        // holds entry 3. Zero can end the chain because a distance is at least 1. The array is
        // then no longer valid as an accelerator table.
        m_pAccel[i].cmd = 0;
        if (m_mapIDtoAccel.Lookup(cmd, previous) && previous)
            m_pAccel[i].cmd = static_cast<WORD>(&m_pAccel[i] - previous);
        m_mapIDtoAccel[cmd] = &m_pAccel[i];
    }
}

// Replaces what follows the tab with the keys from the table, the latest entry first. With Ctrl+C
// as entry 0 and Ctrl+Ins as entry 3, "Copy" becomes "Copy", a tab and "Ctrl+Ins, Ctrl+C". A
// command without an entry keeps its text, its own tab part included.
CString CCCoolMenuManager::AcceleratorText(UINT id, const CString& text) const
{
    CString result = text;
    int tab = result.Find('\t');
    if (tab >= 0)
        result = result.Left(tab);
    ACCEL* entry = nullptr;
    if (!m_pAccel || !m_mapIDtoAccel.Lookup(static_cast<WORD>(id), entry) || !entry)
        return text;
    bool first = true;
    while (entry) {
        result += first ? "\t" : ", ";
        first = false;
        if (entry->fVirt & FALT)
            result += "Alt+";
        if (entry->fVirt & FCONTROL)
            result += "Ctrl+";
        if (entry->fVirt & FSHIFT)
            result += "Shift+";
        if (entry->fVirt & FVIRTKEY) {
            char name[65] = {};
            // The scan code does not say that a key is an extended one, so Insert gets the name of
            // its twin on the number pad, "Num 0" on an English layout. The table below turns such
            // names back.
            UINT scan = ::MapVirtualKeyA(entry->key, 0);
            ::GetKeyNameTextA(static_cast<LONG>(scan << 16), name, 64);
            static const char* const fixes[][2] = {
                {"Num 7", "Home"}, {"Num 1", "End"}, {"Num 9", "PgUp"},
                {"Num 3", "PgDn"}, {"Num 0", "Ins"}, {"Num Del", "Del"},
            };
            const char* shown = name;
            for (const auto& f : fixes)
                if (lstrcmpA(name, f[0]) == 0)
                    shown = f[1];
            result += shown;
        } else {
            result += static_cast<char>(entry->key);
        }
        // Steps back by the distance that LoadAccel stored; 0 marks the command's first entry and
        // ends the loop.
        entry = entry->cmd ? entry - entry->cmd : nullptr;
    }
    return result;
}

// Keeps the list of converted popups free of duplicates, so calling it again with the same values
// changes nothing. It holds bare handles, and OnInitMenuPopup sorts out the destroyed ones.
void CCCoolMenuManager::AddConverted(HMENU menu, bool add)
{
    POSITION pos = m_menuList.Find(menu);
    if (add && !pos)
        m_menuList.AddTail(menu);
    else if (!add && pos)
        m_menuList.RemoveAt(pos);
}

// The first item with a shell object decides for the popup. The pointer is returned without an
// added reference, so the caller must not release it.
IContextMenu* CCCoolMenuManager::ShellMenuOf(HMENU menu) const
{
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        CoolMenuItem* rec = CoolMenuItem::FromData(RawData(menu, i, true));
        if (rec && rec->contextMenu)
            return rec->contextMenu;
    }
    return nullptr;
}

// Prepares a popup just before it shows. The frame has updated the items by then, so texts and
// states are current. The system menu is left alone.
void CCCoolMenuManager::OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu)
{
    if (sysMenu || !menu)
        return;
    // The popups shown before this one are closed, and those made for one
    // showing (context menus) destroyed since.
    CoolMenuItem::FreeOrphans();
    for (POSITION pos = m_menuList.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the test, so removing the saved position does not disturb
        // the walk.
        POSITION at = pos;
        if (!::IsMenu(m_menuList.GetNext(pos)))
            m_menuList.RemoveAt(at);
    }
    HMENU hmenu = menu->GetSafeHmenu();
    if (IContextMenu* shell = ShellMenuOf(hmenu)) {
        // The scope puts the records back when the function returns. Shell popups are not
        // converted, since their own object draws them.
        PreviousDataScope scope(this, hmenu);
        HandleShellMenuMsg(shell, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hmenu), MAKELPARAM(index, sysMenu));
        return;
    }
    int count = static_cast<int>(menu->GetMenuItemCount());
    if (m_bAutoAccel) {
        // A table loaded since the last popup makes the texts change: give
        // the items their plain texts first, then convert them afresh.
        if (m_hAccel)
            m_mapIDtoAccel.RemoveAll();
        for (int i = 0; i < count; ++i)
            ConvertItem(menu, i, false, true);
    }
    // With the buttons switched off the same pass turns converted items back into plain ones, and
    // the popup leaves the list.
    AddConverted(hmenu, m_bShowButtons != FALSE);
    for (int i = 0; i < count; ++i)
        ConvertItem(menu, i, false, !m_bShowButtons);
}

// Goes the way back: the menu and its submenus become plain text items again and their previous
// data returns. If the manager is still hooked and shows buttons, a popup is converted again the
// next time it opens.
void CCCoolMenuManager::ConvertMenu(CMenu* menu)
{
    if (!menu)
        return;
    AddConverted(menu->GetSafeHmenu(), false);
    int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i)
        ConvertItem(menu, i, true, true);
}

// Converts one item to owner-drawn or, with toPlain, back. An item already in the wanted form is
// left as it is, so it can run at every showing. Separators get no record.
void CCCoolMenuManager::ConvertItem(CMenu* menu, UINT position, bool recurse, bool toPlain)
{
    HMENU hmenu = menu->GetSafeHmenu();
    MenuItemState item = ReadItem(hmenu, position, true);
    if (item.type & MFT_SEPARATOR)
        return;
    // A record does not imply an owner-drawn item: AttachContextMenu gives one to shell items that
    // keep their own type.
    CoolMenuItem* rec = CoolMenuItem::FromData(item.data);
    bool ownerDrawn = (item.type & MFT_OWNERDRAW) != 0;
    if (ownerDrawn && !rec)
        return;  // somebody else draws this one
    if (recurse && item.submenu) {
        CMenu* sub = CMenu::FromHandle(item.submenu);
        int count = ::GetMenuItemCount(item.submenu);
        for (int i = 0; i < count; ++i)
            ConvertItem(sub, i, true, toPlain);
        AddConverted(item.submenu, !toPlain);
    }

    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    if (toPlain) {
        if (!ownerDrawn)
            return;
        // The text comes from the record, because the menu's copy was removed when the item was
        // converted.
        CString text = rec->text;
        if (m_bAutoAccel && m_pAccel)
            text = AcceleratorText(item.id, text);
        mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
        mii.fType = rec->type & ~MFT_OWNERDRAW;
        mii.dwTypeData = const_cast<char*>(static_cast<LPCSTR>(text));
        // The menu gets its old data back before the record is destroyed, so it does not hold a
        // freed address in between.
        mii.dwItemData = rec->previousData;
        ::SetMenuItemInfoA(hmenu, position, TRUE, &mii);
        // A shell item's record goes with the shell menu, not here.
        if (!rec->contextMenu)
            CoolMenuItem::Destroy(rec);
        else
            SetData(hmenu, position, true, reinterpret_cast<ULONG_PTR>(rec));
        return;
    }
    if (ownerDrawn)
        return;  // converted already
    // An item that has a record already keeps it, together with the data saved in it; saving again
    // would store the record's own address as the previous data.
    if (!rec) {
        rec = CoolMenuItem::Create();
        rec->previousData = item.data;
    }
    // FreeOrphans searches this popup for the record, so without the handle the record would not
    // be collected.
    rec->menu = hmenu;
    rec->type = item.type | MFT_OWNERDRAW;
    int image = -1;
    // An item that opens a submenu is looked up by the submenu's handle, which m_mapMenuToID turns
    // into a command. Without an entry there or in the image map, the image stays -1, meaning
    // none.
    if (item.submenu) {
        WORD cmd = 0;
        if (m_mapMenuToID.Lookup(item.submenu, cmd) && !m_mapIDtoImage.Lookup(cmd, image))
            image = -1;
    } else if (!m_mapIDtoImage.Lookup(static_cast<WORD>(item.id), image)) {
        image = -1;
    }
    // -2 marks a record that draws its own icon, and converting must not replace that with a
    // toolbar picture.
    if (rec->image != -2)
        rec->image = image;
    rec->text = (m_bAutoAccel && m_pAccel) ? AcceleratorText(item.id, item.text) : item.text;
    // The text goes as well: the menu would otherwise still find its
    // mnemonics itself instead of asking through WM_MENUCHAR.
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
    mii.fType = rec->type;
    mii.dwTypeData = nullptr;
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(rec);
    ::SetMenuItemInfoA(hmenu, position, TRUE, &mii);
}

// Made on first use and kept until Destroy, which Refresh calls when the settings change.
// Measuring and drawing share it, so the measured width fits the drawn text.
CFont* CCCoolMenuManager::MenuFont()
{
    if (!m_fontMenu.GetSafeHandle()) {
        NONCLIENTMETRICSA ncm = {};
        ncm.cbSize = sizeof(ncm);
        ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
        m_fontMenu.CreateFontIndirect(&ncm.lfMenuFont);
    }
    return &m_fontMenu;
}

// FALSE leaves the item to the hooked window. TRUE means that the size was filled in here or by
// the shell object.
BOOL CCCoolMenuManager::OnMeasureItem(MEASUREITEMSTRUCT* mis)
{
    if (!mis || mis->CtlType != ODT_MENU)
        return FALSE;
    CoolMenuItem* rec = CoolMenuItem::FromData(mis->itemData);
    if (!rec)
        return FALSE;
    if (rec->contextMenu) {
        // The shell object knows the item by its own data, so that is put in for the call and our
        // record goes back afterwards.
        mis->itemData = rec->previousData;
        HandleShellMenuMsg(rec->contextMenu, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(mis));
        mis->itemData = reinterpret_cast<ULONG_PTR>(rec);
        return TRUE;
    }
    if (rec->type & MFT_SEPARATOR) {
        mis->itemHeight = ::GetSystemMetrics(SM_CYMENU) / 2;
        mis->itemWidth = 0;
        return TRUE;
    }
    // What is drawn is the translation: measuring the key would clip a
    // longer text.
    CString text = UITranslate(rec->text);
    // A device context for the whole screen will do, as measuring needs no window of its own.
    CWindowDC dc(nullptr);
    CFont* old = dc.SelectObject(MenuFont());
    CRect rc(0, 0, 0, 0);
    dc.DrawText(text, &rc, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS);
    dc.SelectObject(old);
    mis->itemHeight = std::max<int>(rc.Height(), ::GetSystemMetrics(SM_CYMENU));
    // One button width is for the picture and one is the right margin that OnDrawItem keeps. The
    // system adds the width of a check mark to an owner-drawn item, so it is taken off here. With
    // a button of 20, a text of 100 and a check mark of 15 this gives 40 + 100 - 15 + 6 = 131.
    mis->itemWidth = 2 * m_szButton.cx + rc.Width() - ::GetSystemMetrics(SM_CXMENUCHECK) + 6;
    return TRUE;
}

// Draws a picture in the disabled look: its outline in the shadow colour over a copy in the
// highlight colour, one pixel further right and down. The work is done in memory and copied out at
// the end, so nothing half drawn shows.
void CCCoolMenuManager::Emboss(CDC& dc, int image, HICON icon, CPoint at)
{
    int cx = m_szBitmap.cx, cy = m_szBitmap.cy;
    HDC hdc = dc.GetSafeHdc();
    HDC colorDC = ::CreateCompatibleDC(hdc);
    HBITMAP color = ::CreateCompatibleBitmap(hdc, cx, cy);
    HGDIOBJ oldColor = ::SelectObject(colorDC, color);
    RECT all = {0, 0, cx, cy};
    ::FillRect(colorDC, &all, ::GetSysColorBrush(COLOR_3DFACE));
    if (icon) {
        // The icon passes through a temporary image list and is removed at once, so m_ilTemp does
        // not grow with the number of drawings.
        int tmp = m_ilTemp.Add(icon);
        ImageList_Draw(m_ilTemp, tmp, colorDC, 0, 0, ILD_TRANSPARENT);
        m_ilTemp.Remove(tmp);
    } else {
        ImageList_Draw(m_ilButtons, image, colorDC, 0, 0, ILD_TRANSPARENT);
    }
    // Mask: the face and the highlight become white, the drawing black.
    HDC maskDC = ::CreateCompatibleDC(hdc);
    HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
    // Copying colour to monochrome turns pixels of the source's background colour white and the
    // others black. The first copy finds the face colour; the second, with SRCPAINT, adds the
    // highlight to the white ones.
    HGDIOBJ oldMask = ::SelectObject(maskDC, mask);
    ::SetBkColor(colorDC, ::GetSysColor(COLOR_3DFACE));
    ::BitBlt(maskDC, 0, 0, cx, cy, colorDC, 0, 0, SRCCOPY);
    ::SetBkColor(colorDC, ::GetSysColor(COLOR_3DHILIGHT));
    ::BitBlt(maskDC, 0, 0, cx, cy, colorDC, 0, 0, SRCPAINT);
    // Paint the embossed picture into the colour bitmap, then copy it out.
    ::FillRect(colorDC, &all, ::GetSysColorBrush(COLOR_3DFACE));
    // The mask's black (the drawing) must come out as all ones for the ROP,
    // which paints the brush where the source is set.
    ::SetBkColor(colorDC, RGB(0, 0, 0));
    ::SetTextColor(colorDC, RGB(255, 255, 255));
    // The operation computes D ^ (S & (P ^ D)): all ones in the source give the brush, zeros leave
    // the destination. The highlight goes first, offset by one pixel, so that the shadow copy lies
    // on top of it.
    HGDIOBJ oldBrush = ::SelectObject(colorDC, ::GetSysColorBrush(COLOR_3DHILIGHT));
    ::BitBlt(colorDC, 1, 1, cx, cy, maskDC, 0, 0, kRopDSPDxax);
    ::SelectObject(colorDC, ::GetSysColorBrush(COLOR_3DSHADOW));
    ::BitBlt(colorDC, 0, 0, cx, cy, maskDC, 0, 0, kRopDSPDxax);
    ::SelectObject(colorDC, oldBrush);
    ::BitBlt(hdc, at.x, at.y, cx, cy, colorDC, 0, 0, SRCCOPY);

    ::SelectObject(maskDC, oldMask);
    ::DeleteObject(mask);
    ::DeleteDC(maskDC);
    ::SelectObject(colorDC, oldColor);
    ::DeleteObject(color);
    ::DeleteDC(colorDC);
}

// Translates the text as a whole and then splits it at the tab: the label goes to the left and the
// keys to the right of the same rectangle. The caller must have selected the font and the
// transparent background.
void CCCoolMenuManager::DrawText(CDC& dc, CRect rc, const CString& text, COLORREF color)
{
    CString shown = UITranslate(text);
    CString left = shown, right;
    int tab = shown.Find('\t');
    if (tab >= 0) {
        left = shown.Left(tab);
        right = shown.Mid(tab + 1);
    }
    dc.SetTextColor(color);
    dc.DrawText(left, &rc, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (!right.IsEmpty())
        dc.DrawText(right, &rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
}

// Draws the picture or mark first, then the background beside it, then the text. hasImage carries
// over from the first step and tells the second how much of the row it may fill.
BOOL CCCoolMenuManager::OnDrawItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || dis->CtlType != ODT_MENU)
        return FALSE;
    CoolMenuItem* rec = CoolMenuItem::FromData(dis->itemData);
    if (!rec)
        return FALSE;
    if (rec->contextMenu) {
        dis->itemData = rec->previousData;
        HandleShellMenuMsg(rec->contextMenu, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis));
        dis->itemData = reinterpret_cast<ULONG_PTR>(rec);
        return TRUE;
    }
    CDC& dc = *CDC::FromHandle(dis->hDC);
    CRect item(dis->rcItem);
    if (rec->type & MFT_SEPARATOR) {
        CRect line = item;
        line.top += line.Height() / 2;
        dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
        return TRUE;
    }
    bool disabled = (dis->itemState & ODS_GRAYED) != 0;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    bool checked = (dis->itemState & ODS_CHECKED) != 0;
    // The button is centred in the height of the row, and the image in the button: an image 16
    // wide in a button of 20 starts 2 pixels in.
    CRect button(item.left, item.top + (item.Height() - m_szButton.cy) / 2, item.left + m_szButton.cx,
                 item.top + (item.Height() - m_szButton.cy) / 2 + m_szButton.cy);
    CPoint imageAt(button.left + (m_szButton.cx - m_szBitmap.cx) / 2, button.top + (m_szButton.cy - m_szBitmap.cy) / 2);
    // Either a toolbar picture or, with -2, the record's own icon. A record marked -2 without an
    // icon is drawn as if it had no picture.
    bool hasImage = rec->image >= 0 || (rec->image == -2 && rec->icon);
    if (hasImage && disabled) {
        if (m_bUseDrawState) {
            // ExtractIcon makes a new icon, which has to be destroyed after drawing, while the
            // record's icon stays with the record.
            HICON icon = rec->image >= 0 ? m_ilButtons.ExtractIcon(rec->image) : rec->icon;
            ::DrawStateA(dc.GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, imageAt.x, imageAt.y, 0,
                         0, DST_ICON | DSS_DISABLED);
            if (rec->image >= 0)
                ::DestroyIcon(icon);
        } else {
            Emboss(dc, rec->image, rec->image == -2 ? rec->icon : nullptr, imageAt);
        }
    } else if (hasImage) {
        dc.FillSolidRect(&button, ::GetSysColor(checked && !selected ? COLOR_3DLIGHT : COLOR_MENU));
        CRect edge = button;
        // Checked goes before selected, so a checked item keeps its sunken edge under the cursor.
        if (checked)
            dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
        else if (selected)
            dc.DrawEdge(&edge, BDR_RAISEDINNER, BF_RECT);
        if (rec->image >= 0)
            ImageList_Draw(m_ilButtons, rec->image, dc.GetSafeHdc(), imageAt.x, imageAt.y, ILD_TRANSPARENT);
        else
            ::DrawIconEx(dc.GetSafeHdc(), imageAt.x, imageAt.y, rec->icon, m_szBitmap.cx, m_szBitmap.cy, 0, nullptr,
                         DI_NORMAL);
    } else {
        // For a menu item, hwndItem holds the menu's handle and itemID names the item, hence the
        // lookup by id. It is read for the check-mark bitmaps, which the record does not hold.
        MenuItemState state = ReadItem(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID, false);
        HBITMAP mark = checked ? state.checked : state.unchecked;
        // An item may bring a bitmap for its unchecked state too; the system's mark is used only
        // for a checked item without a bitmap of its own.
        bool systemMark = checked && !mark;
        if (mark || systemMark) {
            COLORREF back = ::GetSysColor(selected ? COLOR_MENU : COLOR_3DLIGHT);
            CSize size = m_szBitmap;
            HDC memDC = ::CreateCompatibleDC(dc.GetSafeHdc());
            // Tells whose bitmap is drawn: one made here has to be deleted at the end, the item's
            // own does not.
            HBITMAP owned = nullptr;
            if (mark) {
                BITMAP bm = {};
                ::GetObject(mark, sizeof(bm), &bm);
                // A mark larger than the button is cut to the button's size, not scaled.
                size = CSize(std::min<int>(bm.bmWidth, m_szButton.cx), std::min<int>(bm.bmHeight, m_szButton.cy));
            } else {
                // The system's check mark, or its bullet for a radio item.
                size = CSize(::GetSystemMetrics(SM_CXMENUCHECK), ::GetSystemMetrics(SM_CYMENUCHECK));
                size.cx = std::min<int>(size.cx, m_szButton.cx);
                size.cy = std::min<int>(size.cy, m_szButton.cy);
                owned = ::CreateCompatibleBitmap(dc.GetSafeHdc(), size.cx, size.cy);
                mark = owned;
            }
            HGDIOBJ old = ::SelectObject(memDC, mark);
            if (owned) {
                // DrawFrameControl draws into a monochrome bitmap, and the copy to memDC then
                // replaces white and black with the colours set there.
                HDC markDC = ::CreateCompatibleDC(dc.GetSafeHdc());
                HBITMAP mono = ::CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
                HGDIOBJ oldMono = ::SelectObject(markDC, mono);
                RECT r = {0, 0, size.cx, size.cy};
                ::DrawFrameControl(markDC, &r, DFC_MENU, (rec->type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
                // White where no mark: the background; black mark: the menu text colour.
                ::SetBkColor(memDC, back);
                ::SetTextColor(memDC, ::GetSysColor(COLOR_MENUTEXT));
                ::BitBlt(memDC, 0, 0, size.cx, size.cy, markDC, 0, 0, SRCCOPY);
                ::SelectObject(markDC, oldMono);
                ::DeleteObject(mono);
                ::DeleteDC(markDC);
            }
            CRect at(button.left + (m_szButton.cx - size.cx) / 2, button.top + (m_szButton.cy - size.cy) / 2, 0, 0);
            at.right = at.left + size.cx;
            at.bottom = at.top + size.cy;
            dc.FillSolidRect(&button, back);
            // These colours matter when the mark is a monochrome bitmap, such as the radio dot:
            // its white takes the background colour and its black the text colour.
            COLORREF oldBk = dc.SetBkColor(back);
            COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
            ::BitBlt(dc.GetSafeHdc(), at.left, at.top, size.cx, size.cy, memDC, 0, 0, SRCCOPY);
            dc.SetBkColor(oldBk);
            dc.SetTextColor(oldText);
            ::SelectObject(memDC, old);
            ::DeleteDC(memDC);
            if (owned)
                ::DeleteObject(owned);
            // A mark narrower than the button gets its frame one pixel outside, so the edge does
            // not cover it; a mark as wide as the button has no room for that.
            CRect frame = size.cx < m_szButton.cx ? CRect(at.left - 1, at.top - 1, at.right + 1, at.bottom + 1) : at;
            dc.DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);
            // Keeps the fill below from painting over the mark.
            hasImage = true;
        }
    }

    COLORREF fill = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // The background is filled when the item is selected or its selection has just changed;
    // otherwise it still has the menu's own colour.
    if (selected || (dis->itemAction & ODA_SELECT)) {
        CRect area(hasImage ? button.right + 1 : item.left, item.top, item.right, item.bottom);
        dc.FillSolidRect(&area, fill);
    }
    // The left gap of 3 and the right margin of one button correspond to the width that
    // OnMeasureItem asked for.
    CRect textRect(button.right + 3, item.top, item.right - m_szButton.cx, item.bottom);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(MenuFont());
    COLORREF gray = ::GetSysColor(COLOR_GRAYTEXT);
    // The light copy one pixel off makes the text look engraved and has to be drawn before the
    // grey one. On a selected item it is left out, unless the grey equals the fill colour and the
    // text would vanish without it.
    if (disabled && (!selected || gray == fill)) {
        CRect shadow = textRect;
        shadow.OffsetRect(1, 1);
        DrawText(dc, shadow, rec->text, ::GetSysColor(COLOR_3DHILIGHT));
    }
    COLORREF color = disabled ? gray : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    DrawText(dc, textRect, rec->text, color);
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    return TRUE;
}

// Finds the item for a typed letter, which the menu can't do itself because converted items have
// no text in it. One match is executed; several are selected in turn. Zero hands the key on.
LRESULT CCCoolMenuManager::OnMenuChar(UINT ch, UINT flags, CMenu* menu)
{
    HMENU hmenu = menu->GetSafeHmenu();
    if (!hmenu)
        return 0;
    // The first item stands for the popup: if it has a shell object, that object answers with its
    // own item data in place.
    if (CoolMenuItem* first = CoolMenuItem::FromData(RawData(hmenu, 0, true)); first && first->contextMenu) {
        PreviousDataScope scope(this, hmenu);
        return HandleShellMenuMsg(first->contextMenu, WM_MENUCHAR, MAKEWPARAM(ch, flags),
                                  reinterpret_cast<LPARAM>(hmenu));
    }
    char wanted = Upper(static_cast<char>(ch & 0xFF));
    std::vector<int> matches;
    int highlighted = -1;
    int count = ::GetMenuItemCount(hmenu);
    for (int i = 0; i < count; ++i) {
        MenuItemState item = ReadItem(hmenu, i, true);
        if (item.state & MFS_HILITE)
            highlighted = i;
        CoolMenuItem* rec = (item.type & MFT_OWNERDRAW) ? CoolMenuItem::FromData(item.data) : nullptr;
        if (!rec)
            continue;
        // The mnemonic the user sees is the one of the translated text.
        CString text = UITranslate(rec->text);
        // The first single "&" decides and a doubled one is skipped as a literal: in "R&&D &Open"
        // the mnemonic is O. The loop stops one short of the end, so text[k + 1] is a character of
        // the text.
        for (int k = 0; k + 1 < text.GetLength(); ++k) {
            if (text[k] != '&')
                continue;
            if (text[k + 1] == '&') {
                ++k;
                continue;
            }
            if (Upper(text[k + 1]) == wanted)
                matches.push_back(i);
            break;
        }
    }
    if (matches.empty())
        return 0;
    if (matches.size() == 1)
        return MAKELRESULT(matches[0], MNC_EXECUTE);
    // Takes the next match below the highlighted item and otherwise starts again at the first.
    // With matches at 1 and 4, item 1 leads to 4 and item 4 to 1; with nothing highlighted, -1
    // leads to 1.
    for (int pos : matches)
        if (pos > highlighted)
            return MAKELRESULT(pos, MNC_SELECT);
    return MAKELRESULT(matches[0], MNC_SELECT);
}

// Shows the shell's help text for the highlighted command in the frame's message line. Without a
// help source nothing is sent, and the frame's own texts are left alone.
void CCCoolMenuManager::OnMenuSelect(UINT id, UINT flags, HMENU menu)
{
    if (!m_pHelpSource)
        return;
    char text[kMaxText + 1] = {};
    // The shell numbers its commands from 0, so the first id is subtracted: with a range starting
    // at 1000, id 1003 asks for command 3. Outside the range the text stays empty, which clears
    // the line.
    if (!(flags & (MF_POPUP | MF_SYSMENU)) && id >= m_nHelpFirst && id <= m_nHelpLast) {
        if (FAILED(m_pHelpSource->GetCommandString(id - m_nHelpFirst, GCS_HELPTEXTA, nullptr, text, kMaxText)))
            text[0] = '\0';
    }
    CWnd* target = nullptr;
    if (m_pFrame)
        target = m_pFrame->IsFrameWnd() ? m_pFrame : reinterpret_cast<CWnd*>(m_pFrame->GetParentFrame());
    if (!target)
        target = AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
    if (target)
        target->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text));
    // These values announce that the menu has closed. The source is dropped after the empty text
    // was sent, so the last help text does not stay in the frame.
    if (flags == 0xFFFF && !menu)
        SetHelpSource(nullptr, 0, 0);
}

// The new object gets its reference before the old one loses its own, so passing the same object
// again can't free it. A null source ends the help texts.
void CCCoolMenuManager::SetHelpSource(IContextMenu* source, UINT first, UINT last)
{
    if (source)
        source->AddRef();
    if (m_pHelpSource)
        m_pHelpSource->Release();
    m_pHelpSource = source;
    m_nHelpFirst = first;
    m_nHelpLast = last;
}

// Ties a shell object to an item through a record, keeping the item's own data in it. The item is
// not made owner-drawn. The record holds a reference of its own, so the caller keeps and releases
// its reference separately.
void CCCoolMenuManager::AttachContextMenu(CMenu* menu, IContextMenu* object, UINT position)
{
    HMENU hmenu = menu->GetSafeHmenu();
    ULONG_PTR data = RawData(hmenu, position, true);
    CoolMenuItem* rec = CoolMenuItem::FromData(data);
    if (!rec) {
        rec = CoolMenuItem::Create();
        rec->previousData = data;
        SetData(hmenu, position, true, reinterpret_cast<ULONG_PTR>(rec));
    }
    // The reference is added before the old one is released, in case both are the same object.
    if (object)
        object->AddRef();
    if (rec->contextMenu)
        rec->contextMenu->Release();
    rec->contextMenu = object;
}

// Works in two directions. If the item carries a live record, its previous data goes back into the
// menu and the record is returned, whatever was passed in. Otherwise the given record, if it is
// alive, is put on the item and null is returned. After a detach the menu no longer points to the
// record, so the caller has to keep it.
CoolMenuItem* CCCoolMenuManager::DetachItemData(CMenu* menu, UINT item, CoolMenuItem* record, bool byPosition)
{
    HMENU hmenu = menu->GetSafeHmenu();
    if (CoolMenuItem* rec = CoolMenuItem::FromData(RawData(hmenu, item, byPosition))) {
        SetData(hmenu, item, byPosition, rec->previousData);
        return rec;
    }
    if (CoolMenuItem::FromData(reinterpret_cast<ULONG_PTR>(record)))
        SetData(hmenu, item, byPosition, reinterpret_cast<ULONG_PTR>(record));
    return nullptr;
}

ULONG_PTR CCCoolMenuManager::GetItemData(HMENU menu, UINT item, bool byPosition)
{
    // A shell item carries a record without being owner-drawn: its owner
    // wants the data it gave the item, not our record.
    ULONG_PTR data = RawData(menu, item, byPosition);
    CoolMenuItem* rec = CoolMenuItem::FromData(data);
    // Data that is not the address of a live record is returned unchanged, so the function can be
    // used on items that were not converted.
    return rec ? rec->previousData : data;
}
