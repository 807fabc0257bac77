#include "StreamBufferLog.h"

// Until the engine context carries the log file, discarded bytes go unlogged.
void LogDiscardedBytes(EngineContext*, int)
{
}
