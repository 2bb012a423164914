// serbus's commands, each a process of its own as a cron script runs them,
// in front of every model of a USB-serial adapter, those the library was
// built on and those unlike them (a cheap read under no known driver with
// reports now and then late, a 16 ms endpoint whose reports come up to an
// interval late, reports lost): never a wrong answer with exit 0, never a
// relay chip left with a byte nobody asked for, and nearly every command
// exact.

#include <gtest/gtest.h>

#include "command_runs.h"

namespace {

void expectEveryCommandRightOrTold(const std::vector<adapter_runs::Model>& models, int runs)
{
    for (const adapter_runs::Model& m : models) {
        SCOPED_TRACE(m.name);
        const command_runs::Tally tally = command_runs::runsOf(m.model, runs);
        EXPECT_EQ(tally.silentlyWrong, 0);
        EXPECT_GE(tally.exact, (tally.exact + tally.told) * 95 / 100) << tally.told << " told";
    }
}

TEST(CommandsOnAdapters, TheModelsTheLibraryWasBuiltOn)
{
    expectEveryCommandRightOrTold(adapter_runs::models(), 6);
}

TEST(CommandsOnAdapters, AdaptersUnlikeThoseModels)
{
    expectEveryCommandRightOrTold(adapter_runs::unlikeTheModels(), 20);
}

// A status that stops following after the opening, stuck at whatever it
// showed then (high or low): every command after it is told, none answers.
TEST(CommandsOnAdapters, AStatusThatStopsFollowingMidCommandIsToldNeverTaken)
{
    for (const auto& [name, base] : {std::pair{"cached", adapter_runs::cached4ms}, std::pair{"live", adapter_runs::live1ms}})
        for (const int after : {30, 45, 200, 900}) {
            SCOPED_TRACE(std::string(name) + ", stuck after " + std::to_string(after) + " accesses");
            const command_runs::Tally tally =
                command_runs::runsOf(adapter_runs::with(base, [&](adapter_runs::AdapterModel& m) { m.freezeAfter = after; }), 3);
            EXPECT_EQ(tally.silentlyWrong, 0);
        }
}

}  // namespace
