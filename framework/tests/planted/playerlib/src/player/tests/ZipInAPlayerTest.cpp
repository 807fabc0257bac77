// Planted: a test outside tools/ takes the ZIP classes in angle brackets
#include <ZipStorage.h>
