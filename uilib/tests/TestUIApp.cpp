#include "TestUIApp.h"

CTestUIApp theUIApp;
