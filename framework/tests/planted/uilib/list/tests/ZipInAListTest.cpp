// Planted: a test outside tools/ takes the ZIP classes
#include "ZipArchive.h"
