#pragma once
// The tty settings under which the modem lines are the bus's alone, for
// every descriptor a program holds on the port.

#include <termios.h>

namespace comports {

// HUPCL cleared, so that closing the port drops no line; CRTSCTS cleared, so
// that no driver takes RTS for flow control (ftdi_sio then ignores RTS
// changes, cp210x hands RTS to the chip's flow control); CLOCAL set, so that
// DCD dropping (the data line going high) hangs nothing up.
inline void setModemLineAttributes(termios& attributes)
{
    attributes.c_cflag &= ~tcflag_t{HUPCL | CRTSCTS};
    attributes.c_cflag |= CLOCAL;
}

}  // namespace comports
