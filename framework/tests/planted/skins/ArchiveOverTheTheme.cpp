// Planted: a circle: the archives take the theme reader, which takes the archives
#include "theme/ThemeReader.h"
