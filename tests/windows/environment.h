#pragma once
// setenv and unsetenv for the portable tests, which Windows' C runtime
// names _putenv_s (an empty value removes the variable).

#include <stdlib.h>

inline int setenv(const char* name, const char* value, int)
{
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}
