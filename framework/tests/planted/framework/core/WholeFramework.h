// Planted: the framework's core takes the whole framework
#include "KovaFx.h"
