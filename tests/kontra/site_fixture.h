#pragma once
// The window on a simulated site of its own, behind COM2.

#include <gtest/gtest.h>

#include "attached_port.h"
#include "main_window.h"
#include "sim/site.h"

struct OnSite {
    serbus::sim::Site site;
    AttachedPort attached{0x2F8, site};
};

// What the window keeps beside its controls.
struct TForm1TestAccess {
    static const BusPort& busPort(const TForm1& form) { return form.port_; }
    static const CameraFlags& cameraFlags(const TForm1& form) { return form.camera_; }
};

// The site is in place before the window: creating it writes the crosspoint.
class WindowOnSite : public testing::Test {
protected:
    const BusPort& busPort() const { return TForm1TestAccess::busPort(form); }
    const CameraFlags& cameraFlags() const { return TForm1TestAccess::cameraFlags(form); }

    OnSite bus;
    serbus::sim::Site& site = bus.site;
    TForm1 form;
};
