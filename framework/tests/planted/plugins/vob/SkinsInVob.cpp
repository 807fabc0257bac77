// Planted: the VOB plug-in takes the skins
#include "theme/Theme.h"
