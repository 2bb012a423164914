#include "command_line.h"
#include "program.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv))
        return *answered;
    return runProgram(argc, argv);
}
