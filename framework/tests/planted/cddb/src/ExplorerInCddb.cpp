// Planted: the CDDB library takes the explorer UI library
#include "app/UIApp.h"
