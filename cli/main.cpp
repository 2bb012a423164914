// serbus: the I2C bus of a serial port's modem lines, from the command line.
#include <unistd.h>

#include <iostream>

#include "commands.h"
#include "interruption.h"

int main(int argc, char** argv)
{
    cli::catchTerminationSignals();
    const cli::Console console{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1};
    return cli::run(argc, argv, console);
}
