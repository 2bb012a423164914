#pragma once
#include <functional>

class TForm1;

// The program from its start to its end: the window platform, the title and
// icon, the main window and then the three secondary windows, and the event
// loop until Quit.  beforeShow, when given, sees the main window just before
// it is first shown.  Returns the exit code.
int runProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});
