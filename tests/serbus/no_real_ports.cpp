// CTest points every COM name away from this machine's serial ports; this
// does the same when the test binary is run by hand.

#include <cstdlib>

namespace {

const bool comPortsPointedAway = [] {
    setenv("SERBUS_COM1", "/nonexistent/serbus-test-com1", 0);
    setenv("SERBUS_COM2", "sim", 0);
    setenv("SERBUS_COM3", "/nonexistent/serbus-test-com3", 0);
    setenv("SERBUS_COM4", "/nonexistent/serbus-test-com4", 0);
    return true;
}();

}  // namespace
