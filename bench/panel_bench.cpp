// The panel's bus handlers on the simulated site at delay 1, each split into
// its bus time (inside the port's accesses and waits) and the rest (the
// gauge's painting, the log, the widgets), on the offscreen platform; and the
// address scan on a port as slow as a USB adapter, with the longest time the
// window goes without painting.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "attached_port.h"
#include "counting_lines.h"
#include "main_window.h"
#include "no_real_ports.h"
#include "serbus.h"
#include "sim/adapter.h"
#include "sim/site.h"
#include "sim_adapter.h"
#include "timed_lines.h"
#include "widgets/gauge.h"
#include "widgets/spin_edit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t com2 = 0x2F8;

double nsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// What timing one call costs: the share that falls inside the timed span
// (counted as bus time) and the share outside it (counted as the rest).
struct ProbeCost {
    double insideNs = 0;
    double outsideNs = 0;
};

ProbeCost probeCost()
{
    static const ProbeCost cost = [] {
        CountingLines free;
        TimedLines timed(free);
        constexpr int runs = 31, callsPerRun = 20000;
        std::vector<double> totals, insides;
        for (int r = 0; r < runs; ++r) {
            timed.reset();
            const auto start = Clock::now();
            for (int i = 0; i < callsPerRun; ++i)
                timed.setControl(serbus::ModemControl::dtr, true);
            totals.push_back(nsSince(start) / callsPerRun);
            insides.push_back(timed.insideNs / callsPerRun);
        }
        auto median = [](std::vector<double>& v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double inside = median(insides);
        return ProbeCost{inside, median(totals) - inside};
    }();
    return cost;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The window shown on a simulated site of its own behind COM2, the delay box at 1.
struct ShownWindow {
    serbus::sim::Site site;
    TimedLines timed{site};
    AttachedPort attached{com2, timed};
    TForm1 form;
    PaintCounter gaugePaints;

    ShownWindow()
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::abort();
        form.SpinEdit2->setValue(1);
        form.Gauge1->installEventFilter(&gaugePaints);
        QCoreApplication::processEvents();
    }
};

void perRun(benchmark::State& state, const char* name, double value)
{
    state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
}

void handler(benchmark::State& state, const std::function<void(TForm1&)>& prepare,
             const std::function<void(TForm1&)>& run)
{
    ShownWindow window;
    prepare(window.form);
    QCoreApplication::processEvents();
    const ProbeCost probe = probeCost();
    double handlerNs = 0, insideNs = 0, idleNs = 0;
    std::uint64_t calls = 0;
    int paints = 0;
    for (auto _ : state) {
        window.timed.reset();
        window.gaugePaints.paints = 0;
        const auto start = Clock::now();
        run(window.form);
        handlerNs += nsSince(start);
        insideNs += window.timed.insideNs;
        calls += window.timed.calls;
        paints += window.gaugePaints.paints;

        state.PauseTiming();
        // What the handler left for the event loop: the idle repaint of the
        // log and the other widgets, after the window is free again.
        const auto idle = Clock::now();
        QCoreApplication::processEvents();
        idleNs += nsSince(idle);
        window.site.clearTranscript();
        state.ResumeTiming();
    }
    const double probeInside = static_cast<double>(calls) * probe.insideNs;
    const double probeOutside = static_cast<double>(calls) * probe.outsideNs;
    const double busNs = insideNs - probeInside;
    const double restNs = handlerNs - insideNs - probeOutside;
    perRun(state, "handler_us", (handlerNs - probeInside - probeOutside) / 1000);
    perRun(state, "bus_us", busNs / 1000);
    perRun(state, "rest_us", restNs / 1000);
    perRun(state, "probe_us", (probeInside + probeOutside) / 1000);
    perRun(state, "idle_repaint_us", idleNs / 1000);
    perRun(state, "bus_calls", static_cast<double>(calls));
    perRun(state, "gauge_paints", paints);
    state.counters["rest_per_bus"] = restNs / busNs;
}

void nothingToPrepare(TForm1&) {}

// The scan's floor: the same handler with nothing for the gauge to paint.
void gaugeHidden(TForm1& form)
{
    form.Gauge1->hide();
}

void bothLinksOn(TForm1& form)
{
    form.CheckBox1->setChecked(true);
    form.CheckBox29->setChecked(true);
}

// One repaint of the gauge, painted and flushed, for scale.
void gaugeRepaint(benchmark::State& state)
{
    ShownWindow window;
    Gauge& gauge = *window.form.Gauge1;
    gauge.setProgress(127);
    for (auto _ : state)
        gauge.repaint();
}

// The lines of a port, after each access of which the window system asks the
// watched window to paint its area anew, once the window has answered the
// previous ask: the longest time between two answers is the longest the
// window goes without painting what another window uncovers.  The accesses
// may come from the window's bus thread.
class AskingToPaint final : public serbus::LineAccess, public QObject {
public:
    explicit AskingToPaint(serbus::LineAccess& lines) : lines_(lines) {}

    void watch(QWindow& window)
    {
        area_ = QRect(QPoint(0, 0), window.size());
        window.installEventFilter(this);
        window_ = &window;
    }

    std::vector<Clock::time_point> answers;

    void setControl(serbus::ModemControl bit, bool set) override
    {
        lines_.setControl(bit, set);
        askForPaint();
    }
    std::uint8_t readStatus() override
    {
        const std::uint8_t status = lines_.readStatus();
        askForPaint();
        return status;
    }
    void wait(std::uint32_t counts) override { lines_.wait(counts); }
    void beginOperation() override { lines_.beginOperation(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            answers.push_back(Clock::now());
            asked_ = false;
        }
        return false;
    }

private:
    void askForPaint()
    {
        QWindow* const window = window_;
        if (!window || asked_.exchange(true))
            return;
        QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::AsynchronousDelivery>(window,
                                                                                              QRegion(area_));
    }

    serbus::LineAccess& lines_;
    std::atomic<QWindow*> window_ = nullptr;
    QRect area_;
    std::atomic<bool> asked_ = false;
};

// The address scan at delay 1 on the simulated site behind a model of a USB
// adapter that spends each line change and status read in real time.
void addressScanOnAnAdapter(benchmark::State& state, const char* adapter)
{
    serbus::sim::AdapterLines lines(*comports::simAdapterModel(adapter), serbus::sim::ModelTime::real);
    AskingToPaint asking(lines);
    AttachedPort attached(com2, asking);
    TForm1 form;  // its start-up update opens the port (the adapter measured) and finds it slow
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::abort();
    form.SpinEdit2->setValue(1);
    asking.watch(*form.windowHandle());
    double scanMs = 0, longestMs = 0, answers = 0;
    for (auto _ : state) {
        asking.answers.clear();
        const auto start = Clock::now();
        form.Button5Click();
        const auto end = Clock::now();
        std::vector<Clock::time_point> times{start};
        times.insert(times.end(), asking.answers.begin(), asking.answers.end());
        times.push_back(end);
        double longest = 0;
        for (std::size_t i = 1; i < times.size(); ++i)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        scanMs += std::chrono::duration<double, std::milli>(end - start).count();
        longestMs += longest;
        answers += static_cast<double>(asking.answers.size());

        state.PauseTiming();
        QCoreApplication::processEvents();
        lines.site().clearTranscript();
        state.ResumeTiming();
    }
    perRun(state, "scan_ms", scanMs);
    perRun(state, "longest_unpainted_ms", longestMs);
    perRun(state, "answers", answers);
}

}  // namespace

int main(int argc, char** argv)
{
    pointComNamesAwayFromRealPorts();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::RegisterBenchmark("Panel/AddressScan", handler, nothingToPrepare,
                                 [](TForm1& form) { form.Button5Click(); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Panel/AddressScanGaugeHidden", handler, gaugeHidden,
                                 [](TForm1& form) { form.Button5Click(); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Panel/RelayBoardUpdate", handler, nothingToPrepare,
                                 [](TForm1& form) { form.Button14Click(); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("Panel/CrosspointUpdateBothLinks", handler, bothLinksOn,
                                 [](TForm1& form) { form.Button12Click(); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    // One scan a repetition, three repetitions: each scan takes seconds.
    for (const char* adapter : {"sim:ftdi", "sim:pl2303"})
        benchmark::RegisterBenchmark((std::string("Panel/AddressScanOnAnAdapter/") + (adapter + 4)).c_str(),
                                     addressScanOnAnAdapter, adapter)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
    benchmark::RegisterBenchmark("Panel/GaugeRepaint", gaugeRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
