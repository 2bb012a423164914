#include "platform/caller_error.h"

#include <windows.h>

#include <cerrno>

namespace serbus {

namespace {

// The Win32 error a caller finds for each failure the library tells
// (serbus.h lists them).
DWORD lastErrorOf(int error)
{
    switch (error) {
    case ETIMEDOUT: return ERROR_SEM_TIMEOUT;
    case EPROTO: return ERROR_CRC;
    case EIO: return ERROR_IO_DEVICE;
    case ENODEV: return ERROR_DEVICE_NOT_CONNECTED;
    case EAGAIN: return ERROR_TIMEOUT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace

CallerError::CallerError() : errno_(errno), lastError_(GetLastError()) {}

void CallerError::tell(int error) const
{
    errno = error ? error : errno_;
    SetLastError(error ? lastErrorOf(error) : lastError_);
}

}  // namespace serbus
