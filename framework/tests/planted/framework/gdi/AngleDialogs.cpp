// Planted: the framework's GDI folder takes dialogs in angle brackets
#include <dlg/Dialog.h>
