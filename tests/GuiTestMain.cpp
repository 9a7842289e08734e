// The main of GUI tests: the tests run inside the program's own application
// object, so its default error handler and hooks are those of the program.

#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
