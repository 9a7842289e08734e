// The main of GUI tests: the tests run inside the program's own application
// object, so its default error handler and hooks are those of the program.

#include "Application.h"
#include "BuiltInDrivers.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Headless unless told otherwise: listing the tests needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    RegisterBuiltInDrivers();
    return RUN_ALL_TESTS();
}
