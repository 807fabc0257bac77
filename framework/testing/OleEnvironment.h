// OLE started once for a whole test program (drop targets, data objects and
// the shell's drop targets need it): include it in one source of the program.
#pragma once

#include "OleTestSupport.h"

namespace oletest {

inline ::testing::Environment* const g_oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace oletest
