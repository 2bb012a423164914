// The library's C interface: each export holds its port and runs one bus
// operation.  No C++ exception may reach a C caller: should one arise (out of
// memory while opening a port), the operation reads as an empty bus.

#include <atomic>

#include "bus.h"
#include "platform/spin_wait.h"
#include "ports.h"
#include "serbus.h"

#define SERBUS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using serbus::Acknowledge;
using serbus::Bus;

// One bus delay per loaded library, shared by every caller.
std::atomic<std::uint16_t> busDelay{0};

// Runs one bus operation with its port held throughout, so that each export
// is atomic on its port.
template <typename Result, typename Operation>
Result onBus(std::uint16_t port, Result onFailure, Operation operation) noexcept
{
    try {
        const serbus::HeldPort held = serbus::holdPort(port);
        held.lines.beginOperation();
        Bus bus{held.lines, busDelay.load(std::memory_order_relaxed)};
        return operation(bus);
    } catch (...) {
        return onFailure;
    }
}

// The same for an operation with no result.
template <typename Operation>
void onBus(std::uint16_t port, Operation operation) noexcept
{
    onBus(port, true, [&](Bus& bus) {
        operation(bus);
        return true;
    });
}

constexpr std::uint8_t boolean(bool value)
{
    return value ? 1 : 0;
}

// What an empty bus answers.
constexpr std::uint8_t released = 1;
constexpr std::uint8_t noStatus = 0x00;
constexpr std::uint8_t noAcknowledge = 0;
constexpr std::uint8_t nothingRead = 0xFF;

}  // namespace

SERBUS_EXPORT uint16_t WEP(uint16_t)
{
    return 1;
}

SERBUS_EXPORT void HITROST(uint16_t count)
{
    busDelay.store(count, std::memory_order_relaxed);
}

SERBUS_EXPORT uint8_t DCD(uint16_t port)
{
    return onBus(port, released, [=](Bus& bus) { return boolean(bus.dataReadsHigh()); });
}

SERBUS_EXPORT uint8_t DSR(uint16_t port)
{
    return onBus(port, released, [=](Bus& bus) { return boolean(bus.cardPresent()); });
}

SERBUS_EXPORT uint8_t BERIB(uint16_t port)
{
    return onBus(port, noStatus, [=](Bus& bus) { return bus.status(); });
}

SERBUS_EXPORT void SDA(uint16_t port, uint8_t level)
{
    onBus(port, [=](Bus& bus) { bus.setData(level != 0); });
}

SERBUS_EXPORT void SCL(uint16_t port, uint8_t level)
{
    onBus(port, [=](Bus& bus) { bus.setClock(level != 0); });
}

SERBUS_EXPORT void WAIT(uint16_t n)
{
    serbus::waitWithoutPort(serbus::waitCounts(n));
}

SERBUS_EXPORT void INIT(uint16_t port)
{
    onBus(port, [=](Bus& bus) { bus.idle(); });
}

SERBUS_EXPORT void START(uint16_t port)
{
    onBus(port, [=](Bus& bus) { bus.start(); });
}

SERBUS_EXPORT void STOP(uint16_t port)
{
    onBus(port, [=](Bus& bus) { bus.idle(); });
}

// The same reading as DSR, taken inside the library so that a caller's own
// DSR symbol cannot stand in for it.
SERBUS_EXPORT uint8_t CARDPRESENT(uint16_t port)
{
    return onBus(port, released, [=](Bus& bus) { return boolean(bus.cardPresent()); });
}

SERBUS_EXPORT uint8_t PISIBYTE(uint8_t data, uint16_t port)
{
    return onBus(port, noAcknowledge, [=](Bus& bus) { return boolean(bus.writeByte(data)); });
}

SERBUS_EXPORT uint8_t BERIBYTE(uint16_t port)
{
    return onBus(port, nothingRead, [=](Bus& bus) { return bus.readByte(Acknowledge::yes); });
}

SERBUS_EXPORT uint8_t BERIBYTELAST(uint16_t port)
{
    return onBus(port, nothingRead, [=](Bus& bus) { return bus.readByte(Acknowledge::no); });
}
