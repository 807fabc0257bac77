// CWinApp's settings: HKEY_CURRENT_USER\Software\<key>\<app>\<section> once
// SetRegistryKey was called, an INI file of the application's name before.
#include "app/WinApp.h"

#include "app/RecentFileList.h"

#include <shlwapi.h>

#include <cstring>
#include <vector>

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    // The key is copied into a member, and m_pszRegistryKey points at that copy. Its being
    // non-null is what switches the other profile methods from the INI file to the registry.
    registryKey_ = lpszRegistryKey;
    m_pszRegistryKey = registryKey_;
    // The profile name becomes the application's key below the company key.
    profileName_ = appName_;
    m_pszProfileName = profileName_;
    // The list is read again because its entries now come from the registry.
    if (m_pRecentFileList)
        m_pRecentFileList->ReadList();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens the application's key and creates it if needed, for example Software\Company\App. Returns
// null while no registry key is set; otherwise the caller must close the handle.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey)
        return nullptr;
    CString path = CString("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Opens a section for writing and creates it if missing, so only writers should call it. The
// caller closes the returned handle; the application key is closed here, which does not affect the
// section's handle.
HKEY CWinApp::GetSectionKey(LPCSTR lpszSection)
{
    HKEY app = GetAppRegistryKey();
    if (!app || !lpszSection)
        return nullptr;
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                &key, nullptr);
    ::RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

namespace {

// Reading must not create keys: opens "Software\<key>\<app>\<section>" as it is.
HKEY OpenSectionForReading(LPCSTR company, LPCSTR app, LPCSTR section)
{
    CString path = CString("Software\\") + company + "\\" + app + "\\" + section;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// A value of the type asked for, or false; any size, since strings may be long.
bool QueryValue(HKEY key, LPCSTR entry, DWORD wantType, std::vector<BYTE>& data)
{
    // The first call passes no buffer and only learns type and size; the second fetches the data.
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // An expandable string also counts as a string, but its %variables% are returned as stored.
    if (type != wantType && !(wantType == REG_SZ && type == REG_EXPAND_SZ))
        return false;
    // The spare byte keeps data() non-null for an empty value; with a null buffer the second call
    // would only ask for the size again.
    data.assign(size + 1, 0);
    if (::RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    // Cuts the spare byte off again, so callers see the exact size of the value.
    data.resize(size);
    return true;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return static_cast<UINT>(nDefault);
    std::vector<BYTE> data;
    UINT value = static_cast<UINT>(nDefault);
    // The size is checked as well as the type, since the registry does not force a REG_DWORD to
    // have four bytes.
    if (QueryValue(key, lpszEntry, REG_DWORD, data) && data.size() == sizeof(DWORD))
        value = *reinterpret_cast<const DWORD*>(data.data());
    ::RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey) {
        CString text;
        text.Format("%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    // Negative numbers keep their bit pattern: -1 is stored as 0xFFFFFFFF and reads back as -1
    // once the caller converts the UINT to int.
    DWORD value = static_cast<DWORD>(nValue);
    LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    CString fallback(lpszDefault);
    if (!m_pszRegistryKey) {
        std::vector<char> buf(4096);
        for (;;) {
            DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, fallback, buf.data(),
                                                 static_cast<DWORD>(buf.size()), m_pszProfileName);
            // Windows reports a cut text as size - 1, or size - 2 when section or entry is null
            // and a list of names is returned. With 4096 bytes, up to 4093 characters therefore
            // prove the text complete; anything longer is read again with twice the room. At 1 MB
            // the loop gives up and returns what it has.
            if (n < buf.size() - 2 || buf.size() >= (1u << 20))
                return CString(buf.data(), static_cast<int>(n));
            buf.resize(buf.size() * 2);
        }
    }
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return fallback;
    std::vector<BYTE> data;
    CString value = fallback;
    if (QueryValue(key, lpszEntry, REG_SZ, data)) {
        // Registry strings may be stored without their terminating null, so one is added before
        // the data is read as text.
        data.push_back(0);
        value = reinterpret_cast<const char*>(data.data());
    }
    ::RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    // Follows the INI function's convention: a null entry deletes the whole section, a null value
    // deletes the single entry.
    if (!lpszEntry) {
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        // SHDeleteKey also removes subkeys, which RegDeleteKey would refuse to do.
        LONG rc = static_cast<LONG>(::SHDeleteKeyA(app, lpszSection));
        ::RegCloseKey(app);
        // A section that was not there counts as deleted.
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    LONG rc;
    if (!lpszValue) {
        rc = ::RegDeleteValueA(key, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        // The length includes the terminating null, as REG_SZ data should.
        rc = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                              static_cast<DWORD>(lstrlenA(lpszValue) + 1));
    }
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// On success the caller owns *ppData and frees it with delete[]. An empty value still gets a
// one-byte block, so the pointer is non-null with *pBytes at 0. On failure both outputs stay null
// and 0. Binary values exist only in the registry, so without a registry key the result is FALSE.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    if (!m_pszRegistryKey)
        return FALSE;
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return FALSE;
    std::vector<BYTE> data;
    bool ok = QueryValue(key, lpszEntry, REG_BINARY, data);
    ::RegCloseKey(key);
    if (!ok)
        return FALSE;
    *ppData = new BYTE[data.empty() ? 1 : data.size()];
    if (!data.empty())
        memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

// Has no INI form: without a registry key nothing is stored and the result is FALSE.
BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    HKEY key = m_pszRegistryKey ? GetSectionKey(lpszSection) : nullptr;
    if (!key)
        return FALSE;
    LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}
