// The panel's tests run the real widgets on Qt's offscreen platform.  CTest
// points every COM name away from this machine's serial ports; this does the
// same when the test binary is run by hand.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SERBUS_COM1", "/nonexistent/serbus-test-com1", 0);
    setenv("SERBUS_COM2", "sim", 0);
    setenv("SERBUS_COM3", "/nonexistent/serbus-test-com3", 0);
    setenv("SERBUS_COM4", "/nonexistent/serbus-test-com4", 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
