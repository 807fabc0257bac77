/*
 * Maps zlib results and the archive classes' internal codes to the public causes of CZipException
 * and throws it with the archive's name.
 */
#include "ZipException.h"

#include <zlib.h>

IMPLEMENT_DYNAMIC(CZipException, CException)

int CZipException::ZipErrToCause(int iZipError)
{
    switch (iZipError) {
    case Z_STREAM_END: return streamEnd;
    case Z_NEED_DICT: return needDict;
    case Z_ERRNO: return errNo;
    case Z_STREAM_ERROR: return streamError;
    case Z_DATA_ERROR: return dataError;
    case Z_MEM_ERROR: return memError;
    case Z_BUF_ERROR: return bufError;
    case Z_VERSION_ERROR: return versionError;
    default: break;
    }
    // Both enums run in the same order: -102 gives badZipFile + 1, which is badCrc. A code added
    // to one needs the same place in the other.
    if (iZipError <= internalBadZipFile && iZipError >= internalTooLarge)
        return badZipFile + (internalBadZipFile - iZipError);
    return generic;
}

void ThrowZipException(int iZipError, LPCSTR lpszZipName)
{
    throw new CZipException(CZipException::ZipErrToCause(iZipError), lpszZipName);
}
