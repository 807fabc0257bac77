// The errors of the ZIP classes, the only classes in Kova that throw besides the
// framework's files. Thrown as pointers like every framework exception.
#pragma once

#include "core/Exception.h"

class CZipException : public CException {
    DECLARE_DYNAMIC(CZipException)
public:
    enum {
        generic = 1,
        streamEnd,
        needDict,
        errNo,
        streamError,
        dataError,
        memError,
        bufError,
        versionError,
        badZipFile,
        badCrc,
        noCallback,
        aborted,
        nonRemovable,
        tooManyVolumes,
        tooLongFileName,
        // An entry of 4 GB or more, or one that would start or end past 4 GB:
        // the 32-bit sizes and offsets of the format cannot hold it.
        tooLarge
    };

    // Codes raised inside the archive classes besides zlib's own results.
    enum {
        internalBadZipFile = -101,
        internalBadCrc = -102,
        internalNoCallback = -103,
        internalAborted = -104,
        internalNonRemovable = -105,
        internalTooManyVolumes = -106,
        internalTooLongFileName = -107,
        internalTooLarge = -108
    };

    explicit CZipException(int cause = generic, LPCSTR lpszZipName = nullptr)
        : m_iCause(cause), m_szFileName(lpszZipName)
    {
    }

    // The public code for a zlib result or an internal code.
    static int ZipErrToCause(int iZipError);

    int m_iCause;
    CString m_szFileName;
};

// Raises the exception for a zlib result or internal code.
[[noreturn]] void ThrowZipException(int iZipError, LPCSTR lpszZipName = nullptr);
