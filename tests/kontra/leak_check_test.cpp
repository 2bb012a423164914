// The sanitizer build's leak check: it passes over the system's D-Bus
// library and over nothing else.  Each check runs in a fresh process of its
// own, as at the program's end: in the middle of a longer run, fonts that
// earlier tests loaded hold memory that a check would count.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)

#include <cstdlib>
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#include <sys/wait.h>

namespace {

// As large as the block that D-Bus keeps.
struct Block {
    char bytes[1032];
};

[[gnu::noinline]] void leakABlock()
{
    static_cast<void>(new Block);
}

// The stack below the caller may still hold a copy of the lost pointer, in
// slots that the leak check's own frames leave unwritten.
[[gnu::noinline]] void wipeStack()
{
    volatile char stack[16384];
    for (char& c : const_cast<char(&)[16384]>(stack))
        c = 0;
}

// The check as at the end of a run: a leak ends the process with an error.
[[noreturn]] void checkAndExit()
{
    wipeStack();
    __lsan_do_leak_check();
    std::_Exit(0);
}

[[noreturn]] void leakOfOurs()
{
    leakABlock();
    checkAndExit();
}

// A message allocated inside the library, as its own blocks, and dropped.
[[noreturn]] void memoryThatDBusKeeps(void* dbus)
{
    using NewSignal = void* (*)(const char* path, const char* interface, const char* name);
    auto* newSignal = reinterpret_cast<NewSignal>(dlsym(dbus, "dbus_message_new_signal"));
    if (!newSignal)
        std::_Exit(3);
    static_cast<void>(newSignal("/site", "site.kontra", "Kept"));
    checkAndExit();
}

bool failed(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

}  // namespace

TEST(LeakCheckDeathTest, FailsOnALeakOfOurs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(leakOfOurs(), failed, "Direct leak of 1032 byte");
}

TEST(LeakCheckDeathTest, PassesOverMemoryThatDBusKeeps)
{
    void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!dbus)
        GTEST_SKIP() << "no D-Bus library on this machine";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(memoryThatDBusKeeps(dbus), testing::ExitedWithCode(0), "");
    dlclose(dbus);
}

#endif
