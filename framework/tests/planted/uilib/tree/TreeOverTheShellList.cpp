// Planted: a circle: the tree takes the shell list, which takes the tree
#include "shelllist/ShellFileListCtrl.h"
