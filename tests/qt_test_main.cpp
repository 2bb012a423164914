// The main of the test binaries that drive the real widgets, on Qt's
// offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "no_real_ports.h"

int main(int argc, char** argv)
{
    pointComNamesAwayFromRealPorts();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
