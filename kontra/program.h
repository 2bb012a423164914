#pragma once
#include <functional>

class TForm1;

// The program from its start to its end: the COM names' devices read once
// and handed to the library, the window platform (a display
// that cannot be opened is reported plainly, exit code 1), the title and
// icon, then the windows' run.  A run ended by a termination signal ends the
// process by that signal.  beforeShow as for runWindows.  Returns the exit
// code.
int runProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

// How the windows' run ended: the event loop's exit code, and the
// termination signal that ended it, 0 for none.
struct WindowsEnd {
    int exitCode = 0;
    int signal = 0;
};

// The windows on the running application: the main window, then the three
// secondary windows, and the event loop until Quit.  A termination signal
// (TERM, INT, HUP, QUIT) takes Quit's way out.  An exit() from inside the
// loop (Qt's, when the X connection breaks) still ends a held camera command
// on the board.  beforeShow, when given, sees the main window just before it
// is first shown.
WindowsEnd runWindows(const std::function<void(TForm1&)>& beforeShow = {});
