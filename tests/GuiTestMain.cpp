// The main of GUI tests: the tests run inside the program's own application
// object, so its default error handler and hooks are those of the program.
// Built with OQ_TEST_HOST_APPLICATION, they run inside a plain QApplication
// instead, as a host program runs the library.

#include "Application.h"
#include "BuiltInDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvoquery;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Headless unless told otherwise: listing the tests needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef OQ_TEST_HOST_APPLICATION
    QApplication application(argc, argv);
#else
    TApplication application(argc, argv);
#endif
    // What the windows keep between runs (sizes, folders) goes to a folder
    // of the test's own, never into the user's configuration.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    RegisterBuiltInDrivers();
    return RUN_ALL_TESTS();
}
