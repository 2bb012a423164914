#ifndef SERBUS_H
#define SERBUS_H
/*
 * SERBUS: a PC serial port as the master of an I2C bus.
 *
 * The port's modem lines are the bus: DTR drives the data line, RTS the clock
 * line, DCD reads the data line back and DSR is a card-present input.  Every
 * line is inverted by the level converter.  No serial data is sent.
 *
 * A port is named by its 8250 I/O base address: 0x3F8, 0x2F8, 0x3E8, 0x2E8
 * are COM1..COM4.  Booleans are 8-bit: results are exactly 0 or 1, and any
 * non-zero argument counts as true.  The library keeps one value, the bus
 * delay, 0 at load; every bus step marked with a wait waits that many counts
 * of 10 ns (0 counts as 65536).
 *
 * The numbers below are the interface's export numbering (1..15).
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1  Exit routine: touches no line, returns 1. */
uint16_t WEP(uint16_t exit_code);
/* 2  Sets the bus delay used by every later bus operation. */
void HITROST(uint16_t count);
/* 3  1 when the data line reads high (modem-status DCD bit clear). */
uint8_t DCD(uint16_t port);
/* 4  1 when the card-present input is high (modem-status DSR bit clear). */
uint8_t DSR(uint16_t port);
/* 5  The modem-status byte as read (DCD 0x80, RI 0x40, DSR 0x20, CTS 0x10). */
uint8_t BERIB(uint16_t port);
/* 6  Non-zero level releases the data line, 0 pulls it low.  No wait. */
void SDA(uint16_t port, uint8_t level);
/* 7  Non-zero level sets the clock line high, 0 sets it low.  No wait. */
void SCL(uint16_t port, uint8_t level);
/* 8  Busy wait of n counts of 10 ns; n = 0 waits 65536 counts. */
void WAIT(uint16_t n);
/* 9  Bus idle: clock high, then data released, a wait after each. */
void INIT(uint16_t port);
/* 10 Start condition from idle: data low, then clock low, a wait after each. */
void START(uint16_t port);
/* 11 Stop condition: the same steps as INIT. */
void STOP(uint16_t port);
/* 12 The result of DSR for the same port. */
uint8_t CARDPRESENT(uint16_t port);
/* 13 Writes data MSB first and clocks the acknowledge; 1 when acknowledged. */
uint8_t PISIBYTE(uint8_t data, uint16_t port);
/* 14 Reads a byte MSB first and acknowledges it. */
uint8_t BERIBYTE(uint16_t port);
/* 15 Reads a byte MSB first without acknowledge (the last byte of a read). */
uint8_t BERIBYTELAST(uint16_t port);

#ifdef __cplusplus
}
#endif

#endif
