// serbus: the I2C bus of a serial port's modem lines, from the command line.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "commands.h"
#include "interruption.h"

namespace {

// A closed stdin, stdout or stderr would hand its number to the next file
// the run opens, the serial device among them, and the output would be
// sent out on the port.  Each is held by /dev/null opened the other way
// round, so that using it still fails and is reported.
void holdClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0)
            open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);  // the lowest free number: fd
}

}  // namespace

int main(int argc, char** argv)
{
    holdClosedStandardStreams();
    std::setlocale(LC_CTYPE, "");  // the terminal's character widths, for ports' columns
    cli::catchTerminationSignals();
    const cli::Console console{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1};
    return cli::run(argc, argv, console);
}
