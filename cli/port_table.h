#pragma once
// The tables serbus ports prints, on Linux and on Windows: a row a port,
// columns padded to their widest cell.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "com_ports.h"
#include "tty_driver.h"

namespace cli {

using Row = std::vector<std::string>;

// "environment SERBUS_COM2", "file /etc/serbus/ports.conf:3", "default".
std::string origin(const comports::ComDevice& found);

// COM1 to COM4: each one's device, its origin, its state as state says,
// and a status wait the configuration fixes.
std::vector<Row> comNameRows(std::string (*state)(const std::string& device));

// Each column but the last padded to its widest cell, two spaces apart.
void printColumns(std::ostream& out, const std::string& indent, const std::vector<Row>& rows);

// "live status", "cached status" or "status unknown", for the driver.
std::string statusWords(const comports::TtyDriver& driver);

// The cells a terminal gives the text: a device name may hold any bytes
// (ports.cpp, ports_windows.cpp).
std::size_t displayWidth(const std::string& text);

}  // namespace cli
