// The file-type pattern: which of a folder's items the list shows while a
// pattern is set (its sub-folders and the files whose names match).
#include "shelllist/ShellFileListCtrl.h"

#include "CodePages.h"

#include <cstring>
#include <cwchar>

LPCSTR CShellFileListCtrl::NextPattern(LPCSTR pszList, CString& out)
{
    out.Empty();
    if (!pszList)
        return nullptr;
    while (*pszList == ';' || *pszList == ',' || *pszList == ' ')
        pszList++;
    if (!*pszList)
        return nullptr;
    LPCSTR end = pszList;
    while (*end && *end != ';' && *end != ',')
        end++;
    int length = static_cast<int>(end - pszList);
    if (length > MAX_PATH - 1)
        length = MAX_PATH - 1;
    out = CString(pszList, length);
    out.TrimRight();
    return end;
}

void CShellFileListCtrl::CollectPatternMatches()
{
    m_matchExtensions.clear();
    m_matchPatterns.clear();
    m_matchFolder.clear();
    // A folder of the file system has its path asked already (SetFolder):
    // asked again, it was a third of a millisecond of each filtered fill.
    // Wide: a folder whose name the ANSI code page cannot hold is matched
    // and its sub-folders looked at by their own names.
    std::wstring folder = m_folderWidePath;
    if (!m_pFolder)
        return;
    if (folder.empty()) {
        LPWSTR parsing = nullptr;
        if (FAILED(m_pidls.GetDisplayNameWide(m_pidlAbs, nullptr, SHGDN_FORPARSING, &parsing)) || !parsing)
            return;
        folder = parsing;
        ::CoTaskMemFree(parsing);
    }
    if (folder.empty())
        return;
    if (folder.back() != L'\\')
        folder += L'\\';
    ::CharUpperBuffW(&folder[0], static_cast<DWORD>(folder.size()));
    m_matchFolder = folder;
    // The items' names are matched here rather than through a search of the
    // folder for each pattern: the shell's walk has read the folder already
    // (a search reads it again, once per pattern, and a media filter has
    // twenty), and the file system's search also matches the short aliases
    // it makes up, so "*.mp3" would list "a.mp3x" (alias "A~1.MP3").
    CString pattern;
    for (LPCSTR rest = NextPattern(m_strPattern, pattern); rest; rest = NextPattern(rest, pattern)) {
        if (pattern.IsEmpty())
            continue;
        const std::string key = UpperKey(pattern);
        if (key.size() > 2 && key.compare(0, 2, "*.") == 0 && key.find_first_of("*?.", 2) == std::string::npos)
            m_matchExtensions.insert(UpperWide(key.c_str() + 2));
        else
            m_matchPatterns.push_back(key);
    }
}

std::wstring CShellFileListCtrl::UpperWide(LPCSTR text)
{
    std::wstring wide = WideFromAnsi(text);
    if (!wide.empty())
        ::CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return wide;
}

bool CShellFileListCtrl::MatchesPattern(LPCWSTR pszName) const
{
    // The extension alone is upper-cased and looked up: the name itself is
    // converted only for the patterns other than "*.ext".
    LPCWSTR dot = std::wcsrchr(pszName, L'.');
    if (dot && !m_matchExtensions.empty()) {
        std::wstring extension(dot + 1);
        ::CharUpperBuffW(&extension[0], static_cast<DWORD>(extension.size()));
        if (m_matchExtensions.count(extension) != 0)
            return true;
    }
    if (m_matchPatterns.empty())
        return false;
    const CString name(pszName);
    if (name.IsEmpty())
        return false;
    const std::string upperName = UpperKey(name);
    for (const std::string& pattern : m_matchPatterns)
        if (MatchesWildcards(upperName.c_str(), pattern.c_str()))
            return true;
    return false;
}

bool CShellFileListCtrl::MatchesWildcards(LPCSTR pszName, LPCSTR pszPattern)
{
    // A double-byte character is one character for '?' and '*'.
    auto width = [](LPCSTR p) { return ::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1; };
    // '*' takes any run of characters, '?' one. On a mismatch the last '*'
    // takes one character more and the match goes on from there.
    LPCSTR name = pszName;
    LPCSTR pattern = pszPattern;
    LPCSTR starPattern = nullptr;
    LPCSTR starName = nullptr;
    bool matched = true;
    while (*name) {
        const int n = width(name);
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?') {
            pattern++;
            name += n;
        } else if (std::strncmp(pattern, name, static_cast<size_t>(n)) == 0) {
            pattern += n;
            name += n;
        } else if (starPattern) {
            pattern = starPattern;
            starName += width(starName);
            name = starName;
        } else {
            matched = false;
            break;
        }
    }
    while (matched && *pattern == '*')
        pattern++;
    if (matched && !*pattern)
        return true;
    // As in the file system's search, "name.*" also takes "name" without
    // an extension, and "*." the names that have none.
    const size_t length = std::strlen(pszPattern);
    if (length > 2 && std::strcmp(pszPattern + length - 2, ".*") == 0)
        return MatchesWildcards(pszName, std::string(pszPattern, length - 2).c_str());
    if (length > 1 && pszPattern[length - 1] == '.' && pszPattern[length - 2] != '.' && !std::strchr(pszName, '.'))
        return MatchesWildcards(pszName, std::string(pszPattern, length - 1).c_str());
    return false;
}

bool CShellFileListCtrl::IsWorkingFile(IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    if (m_workingNames.empty())
        return false;
    LPWSTR name = nullptr;
    if (FAILED(m_pidls.GetDisplayNameWide(pidl, pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) || !name)
        return false;
    std::wstring key(name);
    ::CoTaskMemFree(name);
    if (key.empty())
        return false;
    ::CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return m_workingNames.count(key) != 0;
}

BOOL CShellFileListCtrl::IncludeItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, ULONG ulAttribs)
{
    if (IsWorkingFile(pFolder, pidl))
        return FALSE;
    if (m_strPattern.IsEmpty() || m_strPattern == "*.*" || m_strPattern == "*")
        return TRUE;
    if (m_matchFolder.empty())
        return FALSE;  // no file-system folder: nothing matches
    // The shell gives an item's name in its folder quicker than its whole
    // path, and the name as it gives it is matched: a fill asks it of every
    // item of the folder.
    LPWSTR name = nullptr;
    if (FAILED(m_pidls.GetDisplayNameWide(pidl, pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) || !name)
        return FALSE;
    const bool matches = *name && MatchesPattern(name);
    const bool named = *name != 0;
    ::CoTaskMemFree(name);
    if (!named)
        return FALSE;
    if (matches)
        return TRUE;
    // A sub-folder of the searched folder shows whatever the pattern. The
    // shell's folder attribute only preselects: it also marks files it can
    // open as folders (packed archives), which are no directories.
    if (!(ulAttribs & SFGAO_FOLDER))
        return FALSE;
    // Its path wide: the ANSI form of a name beyond the code page holds "?",
    // which names no directory.
    LPWSTR parsing = nullptr;
    if (FAILED(m_pidls.GetDisplayNameWide(pidl, pFolder, SHGDN_FORPARSING, &parsing)) || !parsing)
        return FALSE;
    const std::wstring path(parsing);
    ::CoTaskMemFree(parsing);
    std::wstring key = path;
    if (!key.empty())
        ::CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    if (key.size() <= m_matchFolder.size() || key.compare(0, m_matchFolder.size(), m_matchFolder) != 0)
        return FALSE;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
