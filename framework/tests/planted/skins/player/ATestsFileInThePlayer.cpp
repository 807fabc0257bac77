// Planted: product code takes a file of another folder's tests
#include "../gfx/tests/BmpFile.h"
