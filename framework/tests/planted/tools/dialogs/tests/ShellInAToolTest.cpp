// Planted: a tool's test takes the shell, not app/testing
#include "frame/MainFrame.h"
