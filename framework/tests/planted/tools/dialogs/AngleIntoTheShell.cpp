// Planted: a tool takes the shell's header in angle brackets
#include <KovaApp.h>
