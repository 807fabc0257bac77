// Planted: a tool reaches the shell by a path up the tree
#include "../../app/KovaApp.h"
