// Planted: the conversion library takes the engine above it
#include "PlayerEngine.h"
