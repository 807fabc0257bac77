// The file-type pattern: which of a folder's items the list shows while a
// pattern is set (its sub-folders and the files whose names match).
#include "shelllist/ShellFileListCtrl.h"

#include <cstring>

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
    CString folder = m_strFolderPath;
    if (!m_pFolder)
        return;
    if (folder.IsEmpty() && FAILED(m_pidls.GetDisplayName(m_pidlAbs, folder, nullptr, SHGDN_FORPARSING)))
        return;
    if (folder.IsEmpty())
        return;
    if (folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    m_matchFolder = UpperKey(folder);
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
            m_matchExtensions.insert(key.substr(2));
        else
            m_matchPatterns.push_back(key);
    }
}

bool CShellFileListCtrl::MatchesPattern(const std::string& upperName) const
{
    const size_t dot = upperName.rfind('.');
    if (dot != std::string::npos && m_matchExtensions.count(upperName.substr(dot + 1)) != 0)
        return true;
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

BOOL CShellFileListCtrl::IncludeItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, ULONG ulAttribs)
{
    if (m_strPattern.IsEmpty() || m_strPattern == "*.*" || m_strPattern == "*")
        return TRUE;
    if (m_matchFolder.empty())
        return FALSE;  // no file-system folder: nothing matches
    // The shell gives an item's name in its folder quicker than its whole path.
    CString name;
    if (FAILED(m_pidls.GetDisplayName(pidl, name, pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING)) || name.IsEmpty())
        return FALSE;
    if (MatchesPattern(UpperKey(name)))
        return TRUE;
    // A sub-folder of the searched folder shows whatever the pattern. The
    // shell's folder attribute only preselects: it also marks files it can
    // open as folders (packed archives), which are no directories.
    if (!(ulAttribs & SFGAO_FOLDER))
        return FALSE;
    CString path;
    if (FAILED(m_pidls.GetDisplayName(pidl, path, pFolder, SHGDN_FORPARSING)) || path.IsEmpty())
        return FALSE;
    const std::string key = UpperKey(path);
    if (key.size() <= m_matchFolder.size() || key.compare(0, m_matchFolder.size(), m_matchFolder) != 0)
        return FALSE;
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
