#pragma once
// The window on a simulated site of its own, behind COM2.

#include <gtest/gtest.h>

#include <cerrno>

#include "attached_port.h"
#include "main_window.h"
#include "sim/site.h"

struct OnSite {
    serbus::sim::Site site;
    AttachedPort attached{0x2F8, site};
};

// A site whose port fails one line access, the nth from when it is armed,
// as a USB adapter loses a request: the library then tells the failure and
// ends the transfer with its stop.
class FailingSite : public serbus::sim::Site {
public:
    void failAccess(int n, int error = ETIMEDOUT)
    {
        left_ = n;
        error_ = error;
    }
    void setControl(serbus::ModemControl bit, bool set) override
    {
        if (!fails())
            Site::setControl(bit, set);
    }
    std::uint8_t readStatus() override { return fails() ? 0x00 : Site::readStatus(); }
    int failure() const override { return failed_; }
    void clearFailure() override { failed_ = 0; }

private:
    bool fails()
    {
        if (!failed_ && left_ > 0 && --left_ == 0)
            failed_ = error_;
        return failed_ != 0;
    }

    int left_ = 0;
    int error_ = 0;
    int failed_ = 0;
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
