#include "platform/caller_error.h"

#include <cerrno>

namespace serbus {

CallerError::CallerError() : errno_(errno) {}

void CallerError::tell(int error) const
{
    errno = error ? error : errno_;
}

}  // namespace serbus
