// Compiled into the test binaries that have no main of their own: the COM
// names point away from this machine's serial ports before any test runs.

#include "no_real_ports.h"

namespace {

const bool comNamesPointedAway = (pointComNamesAwayFromRealPorts(), true);

}  // namespace
