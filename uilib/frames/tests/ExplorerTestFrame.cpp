/*
 * Defines the runtime class through which MFC creates the document.
 */
#include "ExplorerTestFrame.h"

IMPLEMENT_DYNCREATE(CExplorerTestDoc, CDocument)
