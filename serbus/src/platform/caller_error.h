#pragma once
// How a failed line access reaches the caller of an export, beside its
// result (serbus.h): errno, set to the failure or left as the caller had
// it; on Windows also the thread's last error (GetLastError), which a
// caller that does not share the library's C runtime can read.

namespace serbus {

class CallerError {
public:
    // Notes what the caller had.
    CallerError();
    // The failure's errno, or 0: what the caller had, as it was.
    void tell(int error) const;

private:
    int errno_;
    unsigned long lastError_ = 0;  // Windows' only
};

}  // namespace serbus
