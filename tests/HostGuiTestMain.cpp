// The main of the tests that run the library as a host program does: inside
// a plain QApplication, not the library's own application object.

#include "BuiltInDrivers.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterBuiltInDrivers();
    return RUN_ALL_TESTS();
}
