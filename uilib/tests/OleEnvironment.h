// OLE started once for a whole test program (drop targets, data objects and
// the shell's drop targets need it): include it in one source of the program.
#pragma once

#include <gtest/gtest.h>

#include <ole2.h>

namespace uitest {

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }
};

inline ::testing::Environment* const g_oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace uitest
