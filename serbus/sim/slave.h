#pragma once
// The bit-level I2C slave that every chip on the simulated bus is built on.
//
// It sees the bus as edges: the clock rising (the data line is sampled then),
// the clock falling (a slave changes the data line only while the clock is
// low), and the start and stop conditions.  It answers its write address and
// its read address (address | 1) by holding the data line low from the eighth
// falling clock edge to the ninth.  After its read address it transmits: each
// bit is driven from a falling clock edge, the line is let go after the
// eighth, and the master's acknowledge at the ninth clock asks for the next
// byte; a NACK, a start or a stop ends the transfer.

#include <cstdint>

namespace serbus::sim {

class Slave {
public:
    explicit Slave(std::uint8_t writeAddress);
    virtual ~Slave() = default;
    Slave(const Slave&) = delete;
    Slave& operator=(const Slave&) = delete;

    std::uint8_t writeAddress() const { return address_; }

    void clockRose(bool dataHigh);
    void clockFell();
    void startCondition();
    void stopCondition();

    bool pullsDataLow() const { return pullsLow_; }

protected:
    // A data byte written to the chip; index counts the data bytes of this
    // transaction from 0.
    virtual void received(std::uint8_t byte, int index) = 0;
    // The next byte the chip sends when read.
    virtual std::uint8_t nextToSend() = 0;

private:
    enum class Phase { idle, address, receiving, transmitting };

    void byteReceived();
    void endOfAcknowledge();
    void beginByte();
    void drive(bool low) { pullsLow_ = low; }

    std::uint8_t address_;
    Phase phase_ = Phase::idle;
    int clocks_ = 0;             // rising clock edges in this byte frame, 0..9
    std::uint8_t shift_ = 0;     // bits received, or the byte being sent
    int dataIndex_ = 0;
    bool acking_ = false;        // holding the data line low for our acknowledge
    bool masterAcked_ = false;
    bool pullsLow_ = false;
};

}  // namespace serbus::sim
