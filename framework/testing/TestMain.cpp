#include <gmock/gmock.h>

#include "TestEnv.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    kova::testing::ScratchDir();  // set up before the first test, torn down at exit
    return RUN_ALL_TESTS();
}
