// serbus.exe: the I2C bus of a serial port's modem lines, from the command
// line.  Its output is written in text mode: each line ends in CRLF, as
// Windows' console and programs expect.
#include <io.h>

#include <cstdio>
#include <iostream>

#include "commands.h"
#include "interruption.h"

int main(int argc, char** argv)
{
    cli::catchTerminationSignals();
    const cli::Console console{std::cout, std::cerr, std::cin, _isatty(_fileno(stdin)) != 0};
    return cli::run(argc, argv, console);
}
