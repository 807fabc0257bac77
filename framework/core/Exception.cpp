/*
 * Turns error causes into thrown exception objects, and those objects back into text for the user.
 * A Win32 error code goes through ThrowOsError, which maps it to a cause and hands both to
 * AfxThrowFileException. When the exception is caught, ReportError asks the virtual
 * GetErrorMessage for a text. The file and archive classes build it by using the cause as an index
 * into a table of texts, so the order of each enum in the header and of its table here must match.
 */
#include "core/Exception.h"

#include "MessageBoxSeam.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {

// Cuts a text that is too long instead of failing: lstrcpynA writes at most size - 1 characters
// and the terminator, so "Out of memory." in a buffer of 4 becomes "Out" and the result is still
// TRUE.
BOOL CopyMessage(const CString& text, LPSTR buffer, UINT size)
{
    if (!buffer || size == 0)
        return FALSE;
    lstrcpynA(buffer, text, static_cast<int>(size));
    return TRUE;
}

// Adds the closing full stop itself, so the table texts must not end with one. "The disk is full"
// with the name a.txt gives "The disk is full (a.txt)."; without a name the brackets are left out.
CString WithName(LPCSTR what, const CString& name)
{
    CString text(what);
    if (!name.IsEmpty())
        text += " (" + name + ")";
    text += ".";
    return text;
}

}  // namespace

// The base class has no text of its own. Its FALSE is what makes ReportError turn to nMessageID.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    CString message;
    // The sources are tried in order: the exception's own text, then the string resource, then the
    // fixed sentence. The last one also covers a resource that loads as an empty string.
    if (GetErrorMessage(text, sizeof text))
        message = text;
    else if (nMessageID)
        message.LoadString(nMessageID);
    if (message.IsEmpty())
        message = "An unsupported operation was attempted.";
    return KovaMessageBox(GetActiveWindow(), message, nullptr, nType);
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("Out of memory.", lpszError, nMaxError);
}

int CFileException::OsErrorToException(LONG lOsError)
{
    // Several codes share one cause, so the mapping cannot be reversed. Callers that need the
    // exact reason must read m_lOsError, which ThrowOsError stores beside the cause.
    switch (lOsError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // A file that already exists counts as a refused access, since the enum has no cause of its
    // own for it.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return generic;
    }
}

// Returns normally for code 0, so a caller can pass on a collected result without testing it
// first, as CFile::SetStatus does at its end.
void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Indexed by the enum of CFileException, from none (0) to endOfFile (14). A new cause needs
    // its text at the same position.
    static const char* const kText[] = {
        "No error occurred",
        "An unexpected error occurred",
        "The file was not found",
        "The path is invalid",
        "Too many files are open",
        "Access to the file was denied",
        "The file handle is invalid",
        "The current folder cannot be removed",
        "The folder is full",
        "The file pointer could not be moved",
        "A hardware error occurred",
        "A sharing violation occurred",
        "A locking violation occurred",
        "The disk is full",
        "The end of the file was reached",
    };
    if (pnHelpContext)
        *pnHelpContext = 0;
    // m_cause is a public int that can hold any number, so it is checked before it is used as an
    // index. A cause of 99 gives the text for generic.
    int cause = m_cause >= none && m_cause <= endOfFile ? m_cause : generic;
    return CopyMessage(WithName(kText[cause], m_strFileName), lpszError, nMaxError);
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Follows the enum of CArchiveException, which numbers its causes differently from the file
    // one: endOfFile is 3 here and 14 there.
    static const char* const kText[] = {
        "No error occurred",
        "An unexpected error occurred while reading or writing the data",
        "The data cannot be written: it is open for reading",
        "The data ended unexpectedly",
        "The data cannot be read: it is open for writing",
        "The data has an invalid format",
        "The data holds an unexpected object",
        "The data holds an unsupported version",
    };
    if (pnHelpContext)
        *pnHelpContext = 0;
    // The upper bound is the last enumerator. If a cause is added after badSchema, this test must
    // name the new one, or its text is never used.
    int cause = m_cause >= none && m_cause <= badSchema ? m_cause : generic;
    return CopyMessage(WithName(kText[cause], m_strFileName), lpszError, nMaxError);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
