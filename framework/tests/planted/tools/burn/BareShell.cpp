// Planted: a tool takes the shell's header by its bare name
#include "KovaApp.h"
