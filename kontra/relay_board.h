#pragma once
#include <array>
#include <cstdint>

// The eighteen boxes of the RBNK power-switch board, by the line they drive.
struct RelayBoxes {
    bool link1 = false, link2 = false, cm13 = false, cam = false;     // relay 1A
    bool pip = false, wfax = false, aux1 = false, aux2 = false;       // relay 1A
    bool hiPwr = false, tx23 = false, lnk1 = false, lnk2 = false;     // relay 10A
    bool ena = false, a0 = false, a1 = false, a2 = false;             // video identifier
    bool irLight = false, disable = false;
};

// The camera command lines; each is on while its button is held.
struct CameraFlags {
    bool up = false, down = false, left = false, right = false;
    bool zoomIn = false, zoomOut = false;
    bool operator==(const CameraFlags&) const = default;
};

// The bytes for the three port chips IC-1 (0x76), IC-2 (0x78), IC-3 (0x7A).
using RelayImage = std::array<std::uint8_t, 3>;

RelayImage relayImage(const RelayBoxes& boxes, const CameraFlags& camera);
