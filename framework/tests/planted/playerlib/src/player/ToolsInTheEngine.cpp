// Planted: the engine takes the tools
#include "CdEngineClient.h"
