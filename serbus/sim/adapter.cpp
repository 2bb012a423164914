#include "sim/adapter.h"

namespace serbus::sim {

namespace {

constexpr std::int64_t nsPerCount = 10;

std::uint8_t siteStatus(const Site& site)
{
    return site.dataLine() ? 0x00 : modem_status::dcd;
}

}  // namespace

AdapterLines::AdapterLines(const comports::AdapterModel& model, ModelTime time, const std::string& tracePath,
                           std::optional<std::int64_t> fixedStatusWaitNs)
    : model_(model),
      time_(time),
      site_(tracePath),
      fixedStatusWaitNs_(fixedStatusWaitNs),
      firstStatus_(siteStatus(site_))
{
    history_.emplace_back(0, firstStatus_);
}

void AdapterLines::setControl(ModemControl bit, bool set)
{
    open();
    if (!timing_.reachable())
        return;
    change(bit, set);
    timing_.lineChanged(*this);
}

std::uint8_t AdapterLines::readStatus()
{
    open();
    if (!timing_.reachable())
        return 0x00;
    timing_.beforeStatusRead(*this);
    return reportedStatus();
}

void AdapterLines::wait(std::uint32_t counts)
{
    site_.wait(counts);
    nowNs_ += std::int64_t{counts} * nsPerCount;
}

void AdapterLines::beginOperation()
{
    open();
    if (timing_.measureAgainDue(*this))
        timing_.measure(*this, fixedStatusWaitNs_);
}

void AdapterLines::open()
{
    if (opened_)
        return;
    opened_ = true;
    timing_.measure(*this, fixedStatusWaitNs_);
}

void AdapterLines::spend(std::int64_t ns)
{
    nowNs_ += ns;
    if (time_ == ModelTime::real)
        comports::pauseNs(ns);
}

void AdapterLines::change(ModemControl bit, bool set)
{
    spend(model_.changeNs);
    (bit == ModemControl::dtr ? dtr_ : rts_) = set;
    site_.setControl(bit, set);
    noteLines(siteStatus(site_));
}

std::uint8_t AdapterLines::reportedStatus()
{
    spend(model_.readNs);
    const std::uint8_t now = site_.readStatus();
    if (model_.neverChanges)
        return firstStatus_;
    noteLines(now);
    std::int64_t seen = nowNs_;
    if (model_.refreshNs > 0) {
        // The last refresh at or before now; the first lies at the phase.
        const std::int64_t sincePhase = nowNs_ - model_.phaseNs;
        seen = sincePhase < 0 ? -1 : model_.phaseNs + sincePhase / model_.refreshNs * model_.refreshNs;
    }
    return statusAt(seen - model_.latencyNs);
}

// Records a change of the data line, the site's faults included.
void AdapterLines::noteLines(std::uint8_t status)
{
    if (status != history_.back().second)
        history_.emplace_back(nowNs_, status);
    const std::int64_t oldest = nowNs_ - model_.refreshNs - model_.latencyNs;
    while (history_.size() > 1 && history_[1].first <= oldest)
        history_.pop_front();
}

std::uint8_t AdapterLines::statusAt(std::int64_t ns) const
{
    // The first entry holds from the oldest time still asked for.
    std::uint8_t status = history_.front().second;
    for (const auto& [since, value] : history_)
        if (since <= ns)
            status = value;
    return status;
}

std::optional<comports::RawLines::Levels> AdapterLines::read()
{
    return Levels{dtr_, rts_, (reportedStatus() & modem_status::dcd) != 0};
}

bool AdapterLines::set(comports::ModemLine line, bool asserted)
{
    change(line == comports::ModemLine::dtr ? ModemControl::dtr : ModemControl::rts, asserted);
    return true;
}

}  // namespace serbus::sim
