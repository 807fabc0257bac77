// The one log line of the stream buffers, kept apart so the buffers need nothing
// of the engine context but this.
#pragma once

class EngineContext;

void LogDiscardedBytes(EngineContext* context, int bytes);
