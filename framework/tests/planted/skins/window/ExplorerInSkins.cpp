// Planted: the skins take the explorer UI library
#include "list/UIODListCtrl.h"
