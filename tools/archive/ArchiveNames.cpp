#include "ArchiveNames.h"

#include "CodePages.h"
#include "OutputCheck.h"
#include "ZipStorage.h"

namespace {

// The full, long form of a path without trailing backslashes.
CString FullForm(LPCSTR path)
{
    char full[MAX_PATH * 2];
    DWORD length = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    CString result = length > 0 && length < sizeof full ? CString(full) : CString(path);
    result.Replace('/', '\\');
    char longer[MAX_PATH * 2];
    length = ::GetLongPathNameA(result, longer, sizeof longer);
    if (length > 0 && length < sizeof longer)
        result = longer;
    // "C:\" keeps its backslash: it is the root.
    while (result.GetLength() > 3 && result[result.GetLength() - 1] == '\\')
        result.Delete(result.GetLength() - 1);
    return result;
}

// The folder part with its trailing backslash ("C:\a\" of "C:\a\b").
CString ParentOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

CString BaseNameOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Whether path starts with the folder (its trailing backslash included), in any case.
bool StartsWithFolder(const CString& path, const CString& folder)
{
    return !folder.IsEmpty() && path.GetLength() > folder.GetLength() &&
           _strnicmp(path, folder, static_cast<size_t>(folder.GetLength())) == 0;
}

}  // namespace

CString CommonParentOf(const std::vector<CString>& rows)
{
    CString common;
    for (size_t i = 0; i < rows.size(); ++i) {
        CString parent = ParentOf(FullForm(rows[i]));
        if (i == 0) {
            common = parent;
            continue;
        }
        // Cut the common part back, level by level, until the row lies below it.
        while (!common.IsEmpty() && !StartsWithFolder(parent, common) && parent.CompareNoCase(common) != 0)
            common = ParentOf(common.Left(common.GetLength() - 1));
    }
    return common;
}

CString StoredNameOf(LPCSTR path, const CString& parent)
{
    CString full = FullForm(path);
    if (StartsWithFolder(full, parent))
        return full.Mid(parent.GetLength());
    return ZipPath::WithoutDrive(full);
}

void ArchiveOwnFiles::Set(LPCSTR archive, LPCSTR working)
{
    m_archive = archive ? FullForm(archive) : CString();
    m_working = working && *working ? FullForm(working) : CString();
}

bool ArchiveOwnFiles::IsOwn(LPCSTR path) const
{
    // The names first: a walk meets thousands of files, and the file system is
    // asked only about the few that carry one of the two names.
    CString name = BaseNameOf(path);
    for (const CString* own : {&m_archive, &m_working}) {
        if (own->IsEmpty() || name.CompareNoCase(BaseNameOf(*own)) != 0)
            continue;
        if (IsSameFile(path, *own))
            return true;
    }
    return false;
}
