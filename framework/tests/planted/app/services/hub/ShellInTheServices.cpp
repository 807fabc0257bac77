// Planted: the services take the shell, whose folder they may include from
#include "KovaApp.h"
