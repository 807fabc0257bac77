/*
 * Defines, in one translation unit, the MFC run-time class data that DECLARE_DYNAMIC only
 * declares.
 */
#include "dragdrop/DropTargetInfo.h"

IMPLEMENT_DYNAMIC(CDD_OleDropTargetInfo, CObject)
