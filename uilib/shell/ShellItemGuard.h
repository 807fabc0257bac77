// Which items a file action of the explorer may touch. Every delete, rename,
// move, cut and copy of the folder tree and the file list asks here before
// the shell's file operation runs: the shell's own capability bits for the
// item, and never a drive's root, a share's root or the folder behind the
// namespace's top (the desktop), whatever the shell answers. A drive's root
// sent to a delete empties the drive; Wine offers to rename one.
#pragma once

#include "KovaFx.h"
#include "app/AnsiNames.h"

#include <shlobj.h>

#include <string>
#include <vector>

// The capabilities asked, as the shell names them: SFGAO_CANDELETE,
// SFGAO_CANRENAME, SFGAO_CANMOVE, SFGAO_CANCOPY.

// Whether the path is a root no file action may touch: a drive's root
// ("C:", "C:\"), a share's root ("\\server\share"), the desktop's own folder,
// or a path that names nothing (empty, or not a file-system path).
BOOL IsProtectedRootPath(LPCSTR pszPath);
BOOL IsProtectedRootPath(LPCWSTR pszPath);

// The capability bits the item's folder grants it, out of those wanted; 0
// for an item without a folder (a namespace root) or when the folder fails.
ULONG AskShellCapabilities(IShellFolder* pParent, LPCITEMIDLIST pidlRel, ULONG ulWanted);

// The same for an item named by its path: parsed through the desktop and
// asked of the folder that holds it.
ULONG AskPathCapabilities(LPCSTR pszPath, ULONG ulWanted);
ULONG AskPathCapabilities(LPCWSTR pszPath, ULONG ulWanted);

// Whether the action (one capability bit) may run on the item: it has a
// file-system path that is not a protected root, and its folder grants the
// capability. A null folder means the item is named by its path alone.
BOOL MayActOnItem(ULONG ulCapability, IShellFolder* pParent, LPCITEMIDLIST pidlRel, LPCSTR pszPath);
BOOL MayActOnItem(ULONG ulCapability, IShellFolder* pParent, LPCITEMIDLIST pidlRel, LPCWSTR pszPath);

// Tells the user, in a message box, that the action cannot be done to the
// item (its name or path).
void ShowActionRefused(ULONG ulCapability, LPCSTR pszName);
void ShowActionRefused(ULONG ulCapability, LPCWSTR pszName);

// Whether a new name is one the file system takes for a name beside the old
// one: not empty, no path separator or wildcard (\ / : * ? " < > |), and not
// made of dots and blanks alone ("." and ".." name the folder and its parent).
BOOL IsPlainFileName(LPCSTR pszName);
BOOL IsPlainFileName(LPCWSTR pszName);

// Tells the user that the item cannot be acted on here: its name holds
// characters the ANSI code page cannot hold (the action, as for
// ShowActionRefused; 0 for opening it).
void ShowNameRefused(ULONG ulCapability, LPCWSTR pszName);
// Whether a rename of the item at the old path to the new path meets a file
// or folder there already, which the shell refuses to replace: then the
// user is told why (a change of letter case alone renames the item itself).
BOOL RefuseTakenName(LPCWSTR pszOldPath, LPCWSTR pszNewPath);

// Whether two paths name the same file or folder (letter case aside).
BOOL IsSamePath(LPCSTR a, LPCSTR b);
BOOL IsSamePath(LPCWSTR a, LPCWSTR b);
// Whether the path lies inside the folder (not the folder itself).
BOOL IsPathBelow(LPCSTR pszPath, LPCSTR pszFolder);
BOOL IsPathBelow(LPCWSTR pszPath, LPCWSTR pszFolder);

// A copy or a move of items into a folder, as the shell's file operation
// reads it: each list holds names ended by a NUL and ends with one more.
// Wide, so that every name reaches its own file, whatever the ANSI code
// page holds.
struct ShellTransfer {
    std::wstring from, to;
    int count = 0;
    // Each planned item: its path, its destination, whether that was there before.
    std::vector<std::wstring> sources, destinations;
    std::vector<bool> existed;
    // A file replacing a file of the user's is written under a working name
    // beside it (empty: the item goes to its destination itself).
    std::vector<std::wstring> working;
};

// Plans copying (or moving) the sources into the target folder, each under
// its own name there, by the rule paste, copy to and move to share: an item
// the shell may not copy (move), a root, an item onto itself or a folder
// into itself refuses the whole transfer (said to the user, -1); with the
// copy option "skip" (Settings\CopySkip) an item already in the target is
// left out. The number of items planned.
// An item that does not fit on the target's disk (beside what it would
// replace) refuses the whole transfer too.
int PlanShellTransfer(const std::vector<std::wstring>& sources, LPCWSTR pszTarget, BOOL bMove, ShellTransfer& out);

// Whether copying (moving) the files and folders into the target folder fits
// on its disk; when not, the user is told which item does not, and why.
BOOL TransferFitsOnTarget(const std::vector<std::wstring>& sources, LPCWSTR pszTarget, BOOL bMove);
// The same for files dropped into the folder with these keys, as the shell
// carries the drop out: a move within one disk, a copy across, Shift
// moving and Ctrl copying.
BOOL DropFitsOnTarget(const std::vector<std::wstring>& names, LPCWSTR pszFolder, DWORD dwKeyState);

// After the transfer, failed or not: each file written under a working name
// takes its destination's name when whole (the user's file it replaces goes
// only then), else goes itself; the user's file stays as it was. pFirst
// receives the first item's source that did not replace its file.
void PlaceReplacingCopies(const ShellTransfer& plan, BOOL bMove, std::wstring* pFirst);

// After a transfer that failed: removes the files it made and did not finish
// (a destination that was not there before and is not the whole source; for
// a move, any copy whose source is still there). Never a file that was there
// before. pFirst receives the first such item's source.
void RemovePartialCopies(const ShellTransfer& plan, BOOL bMove, std::wstring* pFirst);
