// The only Win32 part of the disc text formats: their messages are modal boxes
// without caption and with an OK button, through the seam tests answer.
#include "DiscMessage.h"

#include "MessageBoxSeam.h"

void PlatformDiscMessage(const char* text)
{
    KovaMessageBox(nullptr, text, nullptr, MB_OK);
}
