// The sanitizer build's leak check: it passes over the system's D-Bus
// library and over nothing else.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)

#include <cstdint>
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

namespace {

// A pointer the leak check cannot see, so that what it points to counts as
// leaked until the pointer is shown again.
class Hidden {
public:
    explicit Hidden(void* p) : bits_(reinterpret_cast<std::uintptr_t>(p) ^ mask) {}
    void* shown() const { return reinterpret_cast<void*>(bits_ ^ mask); }

private:
    static constexpr std::uintptr_t mask = 0x5A5A5A5A5A5A5A5Au;
    std::uintptr_t bits_;
};

// As large as the block that D-Bus keeps.
struct Block {
    char bytes[1032];
};

[[gnu::noinline]] Hidden leakABlock()
{
    return Hidden(new Block);
}

// The stack below the caller may still hold a copy of a hidden pointer, in
// slots that the leak check's own frames leave unwritten.
[[gnu::noinline]] void wipeStack()
{
    volatile char stack[16384];
    for (char& c : const_cast<char(&)[16384]>(stack))
        c = 0;
}

}  // namespace

TEST(LeakCheck, FindsALeakOfOurs)
{
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0);
    const Hidden block = leakABlock();
    wipeStack();
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0);
    delete static_cast<Block*>(block.shown());
}

TEST(LeakCheck, PassesOverMemoryThatDBusKeeps)
{
    void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!dbus)
        GTEST_SKIP() << "no D-Bus library on this machine";
    // A message allocated inside the library, as its own blocks.
    using NewSignal = void* (*)(const char* path, const char* interface, const char* name);
    auto* newSignal = reinterpret_cast<NewSignal>(dlsym(dbus, "dbus_message_new_signal"));
    auto* unref = reinterpret_cast<void (*)(void*)>(dlsym(dbus, "dbus_message_unref"));
    ASSERT_TRUE(newSignal && unref);

    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0);
    const Hidden kept(newSignal("/site", "site.kontra", "Kept"));
    wipeStack();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    unref(kept.shown());
    dlclose(dbus);
}

#endif
