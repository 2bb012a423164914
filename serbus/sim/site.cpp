#include "sim/site.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/spin_wait.h"
#include "sim/chips.h"
#include "sim/decoder.h"
#include "sim/vcd.h"

namespace serbus::sim {

namespace {
constexpr std::uint64_t nsPerCount = 10;
// Each modem-control update takes a moment of its own in the trace, so that
// steps the bus makes "at once" still come in their order.
constexpr std::uint64_t nsPerUpdate = 10;
}  // namespace

struct Site::Impl {
    std::array<PortChip, 3> relayBoard{PortChip{0x76}, PortChip{0x78}, PortChip{0x7A}};
    std::array<CrosspointChip, 4> crosspoint{CrosspointChip{0x90}, CrosspointChip{0x92},
                                             CrosspointChip{0x94}, CrosspointChip{0x96}};
    std::vector<Slave*> onBus;

    bool dtr = false;  // set: the interface pulls the data line low
    bool rts = false;  // set: the interface drives the clock low
    bool heldLow = false;
    bool scl = true;
    bool sda = true;

    Decoder decoder;
    Counts counts;
    std::uint64_t nowNs = 0;
    std::optional<VcdTrace> trace;

    Impl()
    {
        for (auto& chip : relayBoard)
            onBus.push_back(&chip);
        for (auto& chip : crosspoint)
            onBus.push_back(&chip);
    }

    bool anyChipPullsLow() const
    {
        return std::any_of(onBus.begin(), onBus.end(),
                           [](const Slave* chip) { return chip->pullsDataLow(); });
    }

    // Brings the lines to what the master and the chips drive now and lets
    // every chip and the decoder see the edges and conditions.  Chips change
    // the data line only on a falling clock, so one pass settles the bus.
    void settle()
    {
        const bool newScl = !rts;
        if (newScl != scl) {
            scl = newScl;
            for (Slave* chip : onBus) {
                if (scl)
                    chip->clockRose(sda);
                else
                    chip->clockFell();
            }
            if (scl)
                decoder.clockRose(sda);
        }
        const bool newSda = !(dtr || heldLow || anyChipPullsLow());
        if (newSda != sda) {
            sda = newSda;
            if (scl && sda)
                stopCondition();
            else if (scl)
                startCondition();
        }
        if (trace)
            trace->lines(nowNs, scl, sda);
    }

    void startCondition()
    {
        for (Slave* chip : onBus)
            chip->startCondition();
        decoder.startCondition();
    }

    void stopCondition()
    {
        for (Slave* chip : onBus)
            chip->stopCondition();
        decoder.stopCondition();
    }

    Slave& anyChip(std::uint8_t writeAddress)
    {
        if (Slave* found = findPort(writeAddress))
            return *found;
        return crosspointChip(writeAddress);
    }

    PortChip* findPort(std::uint8_t writeAddress)
    {
        for (auto& chip : relayBoard)
            if (chip.writeAddress() == writeAddress)
                return &chip;
        return nullptr;
    }

    PortChip& portChip(std::uint8_t writeAddress)
    {
        if (PortChip* found = findPort(writeAddress))
            return *found;
        throw std::invalid_argument("no port chip at this address");
    }

    CrosspointChip& crosspointChip(std::uint8_t writeAddress)
    {
        for (auto& chip : crosspoint)
            if (chip.writeAddress() == writeAddress)
                return chip;
        throw std::invalid_argument("no crosspoint chip at this address");
    }
};

Site::Site(const std::string& tracePath) : impl_(std::make_unique<Impl>())
{
    if (!tracePath.empty())
        impl_->trace.emplace(tracePath, impl_->scl, impl_->sda);
}

Site::~Site() = default;

void Site::setControl(ModemControl bit, bool set)
{
    ++impl_->counts.controlUpdates;
    impl_->nowNs += nsPerUpdate;
    (bit == ModemControl::dtr ? impl_->dtr : impl_->rts) = set;
    impl_->settle();
}

std::uint8_t Site::readStatus()
{
    ++impl_->counts.statusReads;
    // DSR, CTS and RI are not wired.  An open RS-232 receiver input reads as
    // inactive, so their bits stay clear (DSR and CARDPRESENT report true),
    // as on a real port with this interface.
    return impl_->sda ? 0x00 : modem_status::dcd;
}

void Site::wait(std::uint32_t counts)
{
    spinWait(counts);
    ++impl_->counts.waits;
    impl_->counts.waitCounts += counts;
    impl_->nowNs += counts * nsPerCount;
    if (impl_->trace)
        impl_->trace->mark(impl_->nowNs);
}

void Site::removeChip(std::uint8_t writeAddress)
{
    auto& onBus = impl_->onBus;
    onBus.erase(std::remove(onBus.begin(), onBus.end(), &impl_->anyChip(writeAddress)), onBus.end());
    impl_->settle();
}

void Site::holdDataLow(bool held)
{
    impl_->heldLow = held;
    impl_->settle();
}

std::uint8_t Site::latch(std::uint8_t writeAddress) const
{
    return impl_->portChip(writeAddress).latch;
}

void Site::setLatch(std::uint8_t writeAddress, std::uint8_t value)
{
    impl_->portChip(writeAddress).latch = value;
}

std::array<std::uint8_t, 3> Site::registers(std::uint8_t writeAddress) const
{
    return impl_->crosspointChip(writeAddress).registers;
}

void Site::setRegisters(std::uint8_t writeAddress, std::array<std::uint8_t, 3> values)
{
    impl_->crosspointChip(writeAddress).registers = values;
}

const std::vector<std::string>& Site::transcript() const
{
    return impl_->decoder.words();
}

std::string Site::transcriptText() const
{
    std::string text;
    for (const std::string& word : transcript())
        text += (text.empty() ? "" : " ") + word;
    return text;
}

int Site::transactions() const
{
    const auto& words = transcript();
    return static_cast<int>(std::count_if(words.begin(), words.end(), [](const std::string& word) {
        return word == "S" || word == "Sr";
    }));
}

void Site::clearTranscript()
{
    impl_->decoder.clear();
}

Site::Counts Site::counts() const
{
    return impl_->counts;
}

bool Site::dataLine() const
{
    return impl_->sda;
}

bool Site::clockLine() const
{
    return impl_->scl;
}

}  // namespace serbus::sim
