// The sanitizer build's leak check passes over one leak that is not ours:
// the system's D-Bus library keeps about 1 KB that it never frees when a Qt
// program on X11 quits.  Any other leak still fails the run.  Compiled into
// the program and its tests alike, so a run by hand and a test run agree.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
