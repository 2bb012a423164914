#pragma once
// The trace's file, opened where it is a regular file (vcd.h): a FIFO or a
// device is never opened.  Linux's open is trace_file.cpp, Windows'
// trace_file_windows.cpp.

#include <cstdio>
#include <string>

namespace serbus::sim {

// The file emptied and open for writing, or nullptr after one line on
// stderr saying why not.
std::FILE* openTraceFile(const std::string& path);

// That line, for a path that is no regular file and for one that cannot be
// written; both return nullptr.
std::FILE* traceRefused(const std::string& path, const char* why);
std::FILE* traceCannotWrite(const std::string& path, int error);

}  // namespace serbus::sim
