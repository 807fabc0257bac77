// What the dialogs of the application and the tools do with their texts: the
// control texts through the language table at initialisation, an icon on a
// button, a number with thousands separators. Plain functions: they need
// nothing of the application object.
#pragma once

#include "KovaFx.h"

// The texts of the controls of a zero-ended id list, translated in place.
int KovaTranslateDialog(CWnd* dialog, const UINT* ids);
// The icon resource on the dialog's button id.
int KovaSetButtonIcon(CWnd* dialog, int id, UINT icon);
// The decimal number with thousands separators; the buffer holds 32 characters.
LPSTR KovaFormatThousands(int number, LPSTR buffer);
