// The command line's detect and the panel's address scan ("Find IC's") find
// the same chips on the simulated site.

#include <set>

#include "cli_fixture.h"
#include "kontra/bus_log.h"

namespace {

// Runs the panel's scan on a fresh site and returns the address bytes in log order. Site and port
// are locals, destroyed on return, before a caller attaches its own to another port.
std::vector<int> panelScan()
{
    serbus::sim::Site site;
    const AttachedPort attached(0x2F8, site);  // the panel's COM2
    TForm1 form;
    form.Button5Click();
    std::vector<int> listed;
    for (const QString& line : busLog(form))
        listed.push_back(line.toInt());
    return listed;
}

TEST(PanelAgreement, DetectBytesListsWhatThePanelsScanLists)
{
    const std::vector<int> panel = panelScan();
    // Two empty lists would agree, so a scan that finds nothing must stop the test here.
    ASSERT_FALSE(panel.empty());
    serbus::sim::Site site;
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"detect", "--bytes", "sim"});
    std::string expected;
    for (const int addressByte : panel)
        expected += std::to_string(addressByte) + "\n";
    EXPECT_EQ(run.out, expected);
}

TEST(PanelAgreement, TheGridShowsTheChipsWhoseWriteAddressThePanelFinds)
{
    std::set<int> written;
    // The lowest bit of an address byte marks a read: odd bytes are dropped, and the shift gives
    // the grid's seven-bit form, 0x90 becoming 0x48.
    for (const int addressByte : panelScan())
        if (!(addressByte & 1))
            written.insert(addressByte >> 1);
    serbus::sim::Site site;
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-a", "detect", "sim"});
    std::set<int> shown;
    // Past the heading line, a row is a four-character label, then three characters a cell: 0x48
    // stands at 4 + 3 * 8 = 28.
    std::istringstream grid(run.out.substr(run.out.find('\n') + 1));
    for (std::string row; std::getline(grid, row);)
        for (std::size_t cell = 4; cell + 2 <= row.size(); cell += 3)
            if (row.compare(cell, 2, "--") != 0 && row.compare(cell, 2, "  ") != 0)
                shown.insert(std::stoi(row.substr(cell, 2), nullptr, 16));
    EXPECT_EQ(shown, written);
}

}  // namespace
