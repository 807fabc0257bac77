// Planted: a test outside tools/ takes the shell
#include "KovaApp.h"
