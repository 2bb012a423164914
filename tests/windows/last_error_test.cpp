// On Windows a failed line access is told in the thread's last error too,
// which a caller that does not share the library's C runtime can read, and
// a successful operation leaves the caller's last error and errno as they
// were.

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "adapter_runs.h"

namespace {

using namespace adapter_runs;

TEST(LastError, AFailureIsToldInTheLastErrorAndErrnoAndSuccessLeavesTheCallersAsTheyWere)
{
    const struct {
        int failure;
        DWORD lastError;
    } table[] = {
        {ETIMEDOUT, ERROR_SEM_TIMEOUT},
        {EPROTO, ERROR_CRC},
        {EIO, ERROR_IO_DEVICE},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.failure);
        AdapterModel model;
        model.changeNs = model.readNs = 1'000'000;
        model.failAccess = 5;  // the address byte's first clock fall
        model.failError = row.failure;
        BehindAdapter adapter(model, {}, BehindAdapter::Opening::byTheTest);
        SetLastError(4242);
        errno = 4343;
        START(port);
        EXPECT_EQ(GetLastError(), 4242u);
        EXPECT_EQ(errno, 4343);
        EXPECT_EQ(PISIBYTE(0x76, port), 0);
        EXPECT_EQ(GetLastError(), row.lastError);
        EXPECT_EQ(errno, row.failure);
        EXPECT_EQ(PISIBYTE(0x00, port), 0) << "the cut transfer takes no byte";
        EXPECT_EQ(GetLastError(), row.lastError);
        SetLastError(4242);
        errno = 4343;
        STOP(port);
        EXPECT_EQ(GetLastError(), 4242u);
        EXPECT_EQ(errno, 4343);
    }
}

}  // namespace
