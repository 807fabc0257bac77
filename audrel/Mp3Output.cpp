// MP3 output through the encoder library. Not built in yet: every MP3 write
// fails cleanly, so a caller reports it instead of producing an empty file.
#include "AudrelState.h"

int CAudrel::Mp3Prepare() { return -1; }

int CAudrel::Mp3Write(short* words, int count) { return -1; }

int CAudrel::Mp3End() { return -1; }
