// Planted: product code takes the test support
#include "Pump.h"
