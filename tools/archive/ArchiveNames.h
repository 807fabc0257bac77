// The names a compression stores its files under, and the files it never
// takes: the archive being written and the name it is written under.
#pragma once

#include "KovaFx.h"

#include <string>
#include <vector>

// The folder the stored names start at: the rows' common parent folder, with
// its trailing backslash, so that a folder row keeps its own name
// ("Music\a.mp3") and files of one folder keep theirs. Empty when the rows
// have none in common (other drives): names then keep their path without the
// drive.
CString CommonParentOf(const std::vector<CString>& rows);

// The name the path is stored under, "\" between its levels: the part below
// the common parent, else the path without its drive and leading backslashes.
CString StoredNameOf(LPCSTR path, const CString& parent);

// The archive and its working file: a walk of the rows leaves both out, so
// that an archive made inside a folder it packs never reads itself.
class ArchiveOwnFiles {
public:
    void Set(LPCSTR archive, LPCSTR working);
    // True when the path is one of the two, in whatever spelling (case, short
    // names, a second link to the same file).
    bool IsOwn(LPCSTR path) const;

private:
    CString m_archive;
    CString m_working;
};
