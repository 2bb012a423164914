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
      startNs_(comports::monotonicNs()),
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
    if (time_ == ModelTime::virtualOnly)
        virtualNs_ += std::int64_t{counts} * nsPerCount;
}

std::int64_t AdapterLines::modelNs() const
{
    return time_ == ModelTime::real ? comports::monotonicNs() - startNs_ : virtualNs_;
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
    if (time_ == ModelTime::real)
        comports::pauseNs(ns);
    else
        virtualNs_ += ns;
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
    const std::uint8_t status = site_.readStatus();
    if (model_.neverChanges)
        return firstStatus_;
    noteLines(status);
    std::int64_t seen = modelNs();
    if (model_.refreshNs > 0) {
        // The last refresh at or before now; the first lies at the phase.
        const std::int64_t sincePhase = seen - model_.phaseNs;
        seen = sincePhase < 0 ? -1 : model_.phaseNs + sincePhase / model_.refreshNs * model_.refreshNs;
    }
    return statusAt(seen - model_.latencyNs);
}

// Records a change of the data line, the site's faults included.
void AdapterLines::noteLines(std::uint8_t status)
{
    const std::int64_t now = modelNs();
    if (status != history_.back().second)
        history_.emplace_back(now, status);
    const std::int64_t oldest = now - model_.refreshNs - model_.latencyNs;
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
