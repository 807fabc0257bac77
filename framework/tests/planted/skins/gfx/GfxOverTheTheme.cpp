// Planted: a circle: the pictures take the theme, which takes the pictures
#include "theme/Theme.h"
