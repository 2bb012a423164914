#pragma once
// Where a command talks to the operator: its results on out, errors,
// summaries and prompts on err, answers from in.

#include <istream>
#include <ostream>

namespace cli {

struct Console {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool inIsTerminal = false;
};

}  // namespace cli
