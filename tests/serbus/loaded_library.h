#pragma once
// libserbus.so loaded as a program loads it, by name, with its exports bound
// by name.

#include <dlfcn.h>

template <typename Function>
Function* exported(void* library, const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library, name));
}
