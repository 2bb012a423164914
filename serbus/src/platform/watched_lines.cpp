#include "platform/watched_lines.h"

#include <cerrno>

#include "profile_store.h"

namespace serbus {

namespace {

comports::ModemLine modemLine(ModemControl bit)
{
    return bit == ModemControl::dtr ? comports::ModemLine::dtr : comports::ModemLine::rts;
}

}  // namespace

void WatchedLines::setControl(ModemControl bit, bool set)
{
    if (!failure_ && reachable())
        failure_ = watch_.change(*this, modemLine(bit), set);
}

std::uint8_t WatchedLines::readStatus()
{
    if (failure_ || !reachable())
        return 0x00;
    Levels levels;
    failure_ = watch_.read(*this, levels);
    return failure_ ? 0x00 : lastStatus();
}

void WatchedLines::wait(std::uint32_t counts)
{
    if (!failure_)
        busWait(counts);
}

void WatchedLines::endOperation()
{
    if (!failure_ && open())
        failure_ = watch_.endOperation(*this);
    keepWhatIsLearned();
}

// What has changed since the profile was last kept.
std::tuple<int, int, int> WatchedLines::signature() const
{
    return {watch_.measurements(), watch_.raises(), watch_.lateSeen() + watch_.lostSeen()};
}

bool WatchedLines::reachable()
{
    if (!open())
        return false;
    if (watch_.lostSinceReachable())
        failure_ = EAGAIN;
    return watch_.reachable();
}

void WatchedLines::measure()
{
    const comports::PortKnowledge known = knowledge();
    const bool opening = watch_.measurements() == 0;
    if (opening)
        openWithProfile(known);
    else
        watch_.measure(*this, known, configuredWaitNs_);
    const int error = watch_.delay().error;
    failure_ = error ? error : watch_.lostSinceReachable() ? EAGAIN : 0;
    // A folder that may not be written keeps nothing, as though there were
    // none; a write that failed otherwise is said in place of what was read.
    if (const comports::Keeping keeping = keepWhatIsLearned(); !keeping.kept && opening)
        watch_.setProfile({comports::ProfileAtOpening::Use::none, {},
                           keeping.warning.empty() ? watch_.profile().warning : keeping.warning});
}

// A kept profile of a cached adapter is checked with a few toggles; a live
// one's, or one that does not hold, is measured whole, as a port without one.
void WatchedLines::openWithProfile(const comports::PortKnowledge& known)
{
    using Use = comports::ProfileAtOpening::Use;
    identity_ = identity();
    folder_ = identity_.name.empty() ? std::string() : comports::profileFolder();
    reportIntervalNs_ = known.reportIntervalNs;
    const comports::KeptProfile kept = folder_.empty() ? comports::KeptProfile{} : comports::readProfile(identity_, folder_);
    comports::ProfileAtOpening at{Use::none, kept.path, kept.warning};
    if (!kept.profile) {
        watch_.measure(*this, known, configuredWaitNs_);
        at.use = kept.path.empty() ? Use::none : Use::measured;
    } else if (const comports::PortLearned was = comports::learnedOf(*kept.profile);
               kept.profile->kind != comports::AdapterProfile::Kind::live
               && watch_.verify(*this, known, configuredWaitNs_, was)) {
        verifiedRuns_ = kept.profile->verifiedRuns + 1;
        at.use = Use::verified;
        const comports::PortLearned now = watch_.learned();
        if (now.wait.ns == was.wait.ns && now.lateSeen == was.lateSeen && now.lostSeen == was.lostSeen)
            kept_ = signature();  // found as kept: nothing new to write
    } else {
        watch_.measure(*this, known, configuredWaitNs_);
        const bool stillLive = kept.profile->kind == comports::AdapterProfile::Kind::live
                               && watch_.delay().kind == comports::StatusDelay::Kind::live;
        verifiedRuns_ = stillLive ? kept.profile->verifiedRuns + 1 : 0;
        at.use = stillLive ? Use::verified : Use::measuredAnew;
    }
    watch_.setProfile(at);
}

// Written whenever there is more to keep: a measurement, a report seen
// late or lost; not for a check that found it as kept (a write waits for
// the disk: an SD card's may take milliseconds), so the count of openings
// that verified it is the count as it last changed.  Not kept where it is
// kept nowhere; a port that is not driven keeps nothing.
comports::Keeping WatchedLines::keepWhatIsLearned()
{
    if (folder_.empty() || !comports::followsInTime(watch_.delay()))
        return {};
    if (signature() == kept_)
        return {true, {}};
    kept_ = signature();
    return comports::writeProfile(identity_, comports::profileOf(watch_.learned(), reportIntervalNs_, verifiedRuns_),
                                  folder_);
}

void WatchedLines::beginAccesses(bool isOpen)
{
    failure_ = 0;
    watch_.beginOperation();
    if (isOpen && watch_.measureAgainDue(*this))
        measure();
}

}  // namespace serbus
