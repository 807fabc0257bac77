// Item-ID lists and the shell namespace: copies, splits and comparisons of
// lists, display names, attributes and parsing. Every list these helpers make
// is allocated with the shell allocator and must be freed with it.
//
// Data handed over by other programs (a data object's item-ID list array or
// URL text) is read only inside the block it came in; the lists of our own
// shell folders are trusted to end with their zero terminator.
#pragma once

#include "core/String.h"

#include <shlobj.h>

class COleDataObject;

// One owned item-ID list, freed with the process's shell allocator.
class CPidl {
public:
    CPidl() = default;
    explicit CPidl(LPITEMIDLIST pidl) : m_pidl(pidl) {}
    // Parses a path in the folder (the desktop when none is given); empty on failure.
    CPidl(LPCSTR pszPath, IShellFolder* pFolder);
    // The same for a wide path: a name the ANSI code page cannot hold.
    CPidl(LPCWSTR pszPath, IShellFolder* pFolder);
    virtual ~CPidl();
    CPidl(const CPidl&) = delete;
    CPidl& operator=(const CPidl&) = delete;

    void Attach(LPITEMIDLIST pidl);
    LPITEMIDLIST Detach();
    LPITEMIDLIST Get() const { return m_pidl; }
    operator LPITEMIDLIST() const { return m_pidl; }

    // parent: all items but the last (left empty for a one-item list);
    // last: the last item. Both are fresh copies.
    void SplitParent(CPidl& parent, CPidl& last) const;
    // The item's UI object, asked of its parent folder (the desktop itself
    // for a one-item list).
    HRESULT GetUIObjectOf(HWND hwnd, REFIID riid, void** ppv, IShellFolder* pDesktop) const;

private:
    LPITEMIDLIST m_pidl = nullptr;
};

// The request word of GetAttributes: can copy, can move, can link. The bits
// equal DROPEFFECT_COPY, _MOVE and _LINK, so the answer is the allowed effects.
enum { kPidlDropAttributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK };

struct CPidlAttributeRequest {
    IShellFolder* pFolder;  // null: the desktop
    LPCITEMIDLIST pidl;     // relative to the folder
};

// A menu message for the shell's menu of one item.
struct CShellMenuMessage {
    HWND hwnd;
    IShellFolder* pFolder;
    LPCITEMIDLIST pidl;  // relative to the folder
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class CPidlManager {
public:
    CPidlManager();
    virtual ~CPidlManager();
    CPidlManager(const CPidlManager&) = delete;
    CPidlManager& operator=(const CPidlManager&) = delete;

    // The shell's context menu of items of one folder (the desktop when
    // null) at a screen point; the chosen command is carried out. Always TRUE.
    virtual BOOL ShowContextMenu(HWND hwnd, IShellFolder* pFolder, LPCITEMIDLIST* ppidl, UINT count, POINT pt);
    // Passes the message to the item's menu: 0 when the folder gives no
    // menu for it (or none that takes messages), else 1.
    virtual BOOL HandleMenuMessage(const CShellMenuMessage& message);
    // A STRRET as a new allocator-owned ANSI string; E_FAIL for an unknown
    // type, an offset outside the item, or no memory.
    virtual HRESULT StrRetToStr(STRRET* pStrRet, LPCITEMIDLIST pidl, LPSTR* ppszOut);
    // Parses a path in the folder (the desktop when none); the list is the caller's.
    virtual HRESULT ParseDisplayName(LPCSTR pszPath, LPITEMIDLIST* ppidl, IShellFolder* pFolder);
    // The same for a path the ANSI code page may not hold.
    HRESULT ParseDisplayName(LPCWSTR pszPath, LPITEMIDLIST* ppidl, IShellFolder* pFolder);
    virtual HRESULT GetDisplayName(LPCITEMIDLIST pidl, CString& out, IShellFolder* pFolder, DWORD dwFlags);
    // The same name as the folder gives it, wide and unconverted, in a
    // string the caller frees with CoTaskMemFree: what a name compared for
    // each of a folder's items is read as.
    virtual HRESULT GetDisplayNameWide(LPCITEMIDLIST pidl, IShellFolder* pFolder, DWORD dwFlags, LPWSTR* ppszOut);
    // The "UniformResourceLocator" text of a data object, read inside its block.
    virtual HRESULT GetUrlFromDataObject(IDataObject* pData, CString& out);
    // The normal display name of a shell link's target (allocator-owned).
    virtual HRESULT GetLinkTargetName(IShellFolder* pFolder, LPCITEMIDLIST pidl, LPSTR* ppszOut);
    virtual HRESULT GetUrlOfItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, CString& out);
    // The URL an Internet shortcut file holds (allocator-owned).
    virtual HRESULT GetUrlFromFile(LPCSTR pszPath, LPSTR* ppszOut);
    // The target path of a link file, resolved without any user interface
    // (allocator-owned, 260 bytes).
    virtual HRESULT ResolveLink(HWND hwnd, LPCSTR pszPath, LPSTR* ppszOut);

    DWORD GetAttributes(const CPidlAttributeRequest& request);
    // The effects every item of a "Shell IDList Array" allows; all three when
    // the array cannot be read or is not sound.
    DWORD GetDataObjectAttributes(IDataObject* pData);

    LPITEMIDLIST GetDesktopPidl() { return reinterpret_cast<LPITEMIDLIST>(m_empty); }
    BOOL IsDesktopFolder(IShellFolder* pFolder) const { return !pFolder || pFolder == m_pDesktop; }
    IShellFolder* GetDesktop() const { return m_pDesktop; }
    IMalloc* GetMalloc() const { return m_pMalloc; }
    // A folder for an absolute list with one reference for the caller (the
    // desktop for a null or empty list), or null.
    IShellFolder* BindToFolder(LPCITEMIDLIST pidl);

    // n = 0 or 1: the first item; n-th item (1-based), the last when the
    // list is shorter; null for an empty list.
    LPITEMIDLIST CopyItemAt(LPCITEMIDLIST pidl, UINT n);
    LPITEMIDLIST CopyLastItem(LPCITEMIDLIST pidl);
    LPITEMIDLIST CopyFirstItems(LPCITEMIDLIST pidl, UINT n);
    LPITEMIDLIST CopyPidl(LPCITEMIDLIST pidl);
    // Same bytes, terminator included (lists of different sizes never are).
    BOOL IsSameBytes(LPCITEMIDLIST a, LPCITEMIDLIST b) const;
    // Equal by the folder's own ordering (the desktop when null).
    BOOL IsEqualPidl(IShellFolder* pFolder, LPCITEMIDLIST a, LPCITEMIDLIST b);
    void FreePidl(LPITEMIDLIST pidl);
    static UINT CountItems(LPCITEMIDLIST pidl);
    // Bytes including the 2-byte terminator; 0 for null.
    static UINT GetSize(LPCITEMIDLIST pidl);
    LPITEMIDLIST Concatenate(LPCITEMIDLIST a, LPCITEMIDLIST b);
    // System image-list indexes and the shell's display name of an absolute list.
    int GetIconIndex(LPCITEMIDLIST pidl, UINT uFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    BOOL GetFileInfoName(LPCITEMIDLIST pidl, CString& out);
    void GetIcons(LPCITEMIDLIST pidl, int& nNormal, int& nOpen);
    BOOL StrRetToCString(IShellFolder* pFolder, LPCITEMIDLIST pidl, DWORD dwFlags, CString& out);

    static CLIPFORMAT GetIdListFormat();
    static CLIPFORMAT GetUrlFormat();

private:
    LPITEMIDLIST Allocate(UINT cb);
    // The folder's (the desktop's when none) answer for an item's name, as it gives it.
    HRESULT AskDisplayName(LPCITEMIDLIST pidl, IShellFolder* pFolder, DWORD dwFlags, STRRET& out);

    BYTE m_empty[3] = {0, 0, 0};
    IMalloc* m_pMalloc = nullptr;
    IShellFolder* m_pDesktop = nullptr;
};

// One COM interface pointer holding one reference.
class CInterfaceHolder {
public:
    CInterfaceHolder() = default;
    virtual ~CInterfaceHolder() { Attach(nullptr); }
    CInterfaceHolder(const CInterfaceHolder&) = delete;
    CInterfaceHolder& operator=(const CInterfaceHolder&) = delete;
    void Attach(IUnknown* p)
    {
        if (p)
            p->AddRef();
        if (m_p)
            m_p->Release();
        m_p = p;
    }
    BOOL IsValid() const { return m_p != nullptr; }
    IUnknown* Get() const { return m_p; }

private:
    IUnknown* m_p = nullptr;
};

// The user's shell settings the controls follow (extensions shown, compressed
// files in colour, double click in web view).
class CShellSettings {
public:
    CShellSettings();
    virtual ~CShellSettings();
    CShellSettings(const CShellSettings&) = delete;
    CShellSettings& operator=(const CShellSettings&) = delete;
    // FALSE when the shell library is missing; the flags stay as they were
    // when it has no settings reader.
    BOOL Load();
    BOOL ShowExtensions() const { return m_state.fShowExtensions; }
    BOOL ShowCompColor() const { return m_state.fShowCompColor; }
    BOOL DoubleClickInWebView() const { return m_state.fDoubleClickInWebView; }
    // The flags as a caller that knows them better sets them (tests, mostly).
    const SHELLFLAGSTATE& GetState() const { return m_state; }
    void SetState(const SHELLFLAGSTATE& state) { m_state = state; }

private:
    SHELLFLAGSTATE m_state;
    HMODULE m_hShell = nullptr;
};
