// Planted: the framework's base reaches its windows by a relative path
#include "../win/Wnd.h"
