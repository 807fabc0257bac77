// Planted: a circle: drag and drop takes the shell folder, which takes drag and drop
#include "shell/PidlManager.h"
