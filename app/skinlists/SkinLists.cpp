#include "skinlists/SkinLists.h"

#include "hub/AppServices.h"
#include "TarArchive.h"
#include "CodePages.h"
#include "app/AnsiNames.h"

#include <stdio.h>
#include <string.h>

namespace {

// Whether the file opens and is a theme data file: it begins with "KOVA", or
// it is a ZIP or tar.gz theme archive by its own form.
bool IsKovaDataFile(LPCSTR path)
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    char head[32] = {};
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    if (got >= 4 && memcmp(head, "KOVA", 4) == 0)
        return true;
    // The themes Kova ships and installs are plain ZIP or tar.gz archives
    // with no head of their own: each is known by its own form.
    return TarArchive::IsThemeArchive(path);
}

// Every file (not folder) of the pattern that the filter accepts, in the
// order the folder gives them. The walk is wide: a name the ANSI code page
// cannot hold comes from the ANSI walk as "?", a wildcard that reaches no
// file, so each entry holds the path that reaches the file (its short form
// for such a name; the lists show the long one) and one that none reaches
// is left out.
template <class Accept>
void ListFiles(const CString& pattern, std::vector<SkinEntry>& list, Accept accept)
{
    const std::wstring widePattern = WideFromAnsi(pattern);
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(widePattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    const std::wstring folder = widePattern.substr(0, widePattern.find_last_of(L'\\') + 1);
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        CString path;
        if (!ReachableAnsiPath((folder + found.cFileName).c_str(), path) || !accept(path))
            continue;
        SkinEntry entry;
        entry.fileName = path.Mid(path.ReverseFind('\\') + 1);
        int dot = entry.fileName.ReverseFind('.');
        entry.title = dot >= 0 ? entry.fileName.Left(dot) : entry.fileName;
        entry.path = path;
        list.push_back(entry);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

template <class Field>
int FindEntry(const std::vector<SkinEntry>& list, LPCSTR text, Field field)
{
    for (size_t i = 0; i < list.size(); ++i)
        if ((list[i].*field).CompareNoCase(text ? text : "") == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

int KovaSkinLists::LoadSkins()
{
    m_skins.clear();
    SkinEntry none;
    none.title = none.fileName = "None";
    m_skins.push_back(none);
    ListFiles(KovaFiles().AppFolder() + "\\skins\\*.bmp", m_skins, [](const CString&) { return true; });
    return m_skins.empty() ? -1 : 0;
}

int KovaSkinLists::LoadLayouts()
{
    m_layouts.clear();
    ListFiles(KovaFiles().AppFolder() + "\\layout\\*.dat", m_layouts,
              [](const CString& path) { return IsKovaDataFile(path); });
    return m_layouts.empty() ? -1 : 0;
}

int KovaSkinLists::FindSkin(LPCSTR title) const
{
    return FindEntry(m_skins, title, &SkinEntry::title);
}

int KovaSkinLists::FindLayout(LPCSTR fileName) const
{
    return FindEntry(m_layouts, fileName, &SkinEntry::fileName);
}

void KovaSkinLists::Clear()
{
    m_skins.clear();
    m_skins.shrink_to_fit();
    m_layouts.clear();
    m_layouts.shrink_to_fit();
}
