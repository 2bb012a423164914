// serbus: the I2C bus of a serial port's modem lines, from the command line.
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "commands.h"
#include "interruption.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");  // the terminal's character widths, for ports' columns
    cli::catchTerminationSignals();
    const cli::Console console{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1};
    const int code = cli::run(argc, argv, console);
    std::cout.flush();
    return code;
}
