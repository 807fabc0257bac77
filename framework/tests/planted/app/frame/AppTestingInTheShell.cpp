// Planted: the shell takes what the tools' tests take of it
#include "KovaAppFixture.h"
