#include "sim/slave.h"

namespace serbus::sim {

Slave::Slave(std::uint8_t writeAddress) : address_(writeAddress & 0xFE) {}

void Slave::startCondition()
{
    phase_ = Phase::address;
    clocks_ = 0;
    shift_ = 0;
    dataIndex_ = 0;
    acking_ = false;
    drive(false);
}

void Slave::stopCondition()
{
    phase_ = Phase::idle;
    acking_ = false;
    drive(false);
}

void Slave::clockRose(bool dataHigh)
{
    if (phase_ == Phase::idle)
        return;
    ++clocks_;
    if (clocks_ <= 8 && phase_ != Phase::transmitting)
        shift_ = static_cast<std::uint8_t>(shift_ << 1 | (dataHigh ? 1 : 0));
    if (clocks_ == 9 && phase_ == Phase::transmitting && !acking_)
        masterAcked_ = !dataHigh;
}

void Slave::clockFell()
{
    if (phase_ == Phase::idle)
        return;
    if (clocks_ == 8) {
        if (phase_ == Phase::transmitting)
            drive(false);  // let go: the master's ACK or NACK shows now
        else
            byteReceived();
    } else if (clocks_ == 9) {
        endOfAcknowledge();
    } else if (phase_ == Phase::transmitting && clocks_ > 0) {
        drive((shift_ & (0x80 >> clocks_)) == 0);  // the next bit, MSB first
    }
}

void Slave::byteReceived()
{
    if (phase_ == Phase::address) {
        if ((shift_ & 0xFE) != address_) {
            phase_ = Phase::idle;  // another chip's transaction
            return;
        }
        phase_ = (shift_ & 1) != 0 ? Phase::transmitting : Phase::receiving;
    } else {
        received(shift_, dataIndex_++);
    }
    acking_ = true;
    drive(true);
}

void Slave::endOfAcknowledge()
{
    clocks_ = 0;
    shift_ = 0;
    if (acking_) {
        acking_ = false;
        drive(false);
        if (phase_ == Phase::transmitting)
            beginByte();
    } else if (masterAcked_) {
        beginByte();
    } else {
        phase_ = Phase::idle;  // NACK: the master wants no more
        drive(false);
    }
}

// The first bit goes on the line as the acknowledge clock falls.
void Slave::beginByte()
{
    shift_ = nextToSend();
    drive((shift_ & 0x80) == 0);
}

}  // namespace serbus::sim
