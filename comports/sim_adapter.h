#pragma once
// The simulated site behind a USB-serial adapter: the word "sim" names the
// site on an ideal port; "sim:" and a list of settings puts a model of an
// adapter between the port and the site.
//
//   sim:change=0.1ms,cached=16ms,phase=3ms
//
//   change=T   each line change takes T (a USB control transfer: about 1 ms)
//   read=T     each status read takes T
//   cached=T   the status read answers from a cache refreshed every T
//              (live, asking the chip, when not given)
//   phase=T    the first refresh at T (0..period)
//   latency=T  the chip sees the lines T late
//   never      the status read never changes (an adapter that never
//              reports its status)
//   ftdi       change=1ms,read=1ms: live, as ftdi_sio and cp210x
//   pl2303     change=1ms,cached=4ms: cached, as pl2303 and ch341
//
// T is a number with us or ms (0.1ms, 250us).  Later settings override
// earlier ones: "sim:pl2303,cached=16ms".  cached=0 is refused (no cache is
// a live status: leave cached out), and so are a latency, a refresh period
// and a read that add up to the measurement's longest wait for a status to
// follow (longestFollowNs): such a status would read as never following.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace comports {

struct AdapterModel {
    std::int64_t changeNs = 0;
    std::int64_t readNs = 0;
    std::int64_t refreshNs = 0;  // 0: a live status
    std::int64_t phaseNs = 0;
    std::int64_t latencyNs = 0;
    bool neverChanges = false;
};

// "sim" and "sim:...", well formed or not.
bool isSimDevice(std::string_view device);

// The model a "sim:..." word gives; nothing for "sim" itself (the ideal
// port) and for a word that is not well formed, whose fault is then in
// *fault when given.
std::optional<AdapterModel> simAdapterModel(std::string_view device, std::string* fault = nullptr);

}  // namespace comports
