// Round trips of a short command frame through tessaro-devsim on a
// pseudo-terminal, through the Qt serial control and the event pump, against
// the same exchange done with bare system calls (the difference is what the
// platform layer adds); and the CPU cost of a 2-second reply wait that gets
// no reply (10 ms timer running, as during a real exchange).

#include "devlink/frames.h"
#include "platform/event_pump.h"
#include "platform/qt_serial_port.h"
#include "platform/qt_timer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace platform = tessaro::platform;
namespace dl = tessaro::devlink;

namespace {

// Built once at start-up; every round trip sends this same frame.
const std::string kFrame = dl::commandFrame(dl::markersFor(0), 'S', std::vector<std::uint8_t>{1, 0x31});

QCoreApplication& app() {
    // Static because QCoreApplication keeps a reference to argc, which must outlive the
    // application object.
    static int argc = 1;
    static char name[] = "bench_roundtrip";
    static char* argv[] = {name, nullptr};
    // Made on first call and shared by every benchmark, since one application object serves the
    // process.
    static QCoreApplication instance(argc, argv);
    return instance;
}

// tessaro-devsim next to this build: TESSARO_DEVSIM, else ../tools/devsim/.
class Devsim {
public:
    Devsim() {
        app();
        QString program = qEnvironmentVariable("TESSARO_DEVSIM");
        // Falls back to the path relative to this executable's folder when the variable is unset
        // or empty.
        if (program.isEmpty()) program = QCoreApplication::applicationDirPath() + "/../tools/devsim/tessaro-devsim";
        process_.start(program, {});
        // The simulator's first output line is taken as the pseudo-terminal path; if it does not
        // start or print within 10 s each, the path stays empty and the benchmark is skipped.
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(10000))
            path_ = process_.readLine().trimmed().toStdString();
    }
    ~Devsim() {
        // Asks the simulator to stop and waits up to 5 s, so each benchmark gets its own fresh
        // instance.
        process_.terminate();
        process_.waitForFinished(5000);
    }
    const std::string& path() const { return path_; }

private:
    QProcess process_;
    std::string path_;
};

// A reply is complete when its last byte is 0x05; an empty buffer is never complete.
bool endsReply(const std::string& s) { return !s.empty() && s.back() == '\x05'; }

void BM_RoundTripQtSerialControl(benchmark::State& state) {
    Devsim devsim;
    if (devsim.path().empty()) return state.SkipWithError("tessaro-devsim did not start");
    platform::QtSerialPort port;
    std::string received;
    port.setDevicePath(devsim.path());
    port.setSettings("38400,n,8,1");
    port.setRThreshold(1);
    // Each notification appends what the port has received, so `received` builds up across partial
    // arrivals.
    port.setOnComm([&] { received += port.Input(); });
    port.setPortOpen(true);
    if (!port.PortOpen()) return state.SkipWithError(port.lastOpenError().describe().c_str());
    for (auto _ : state) {
        received.clear();
        port.Output(kFrame);
        // Waits with a 2000 ms bound until the reply ends with 0x05; a timeout stops the
        // benchmark.
        if (!platform::waitUntil([&] { return endsReply(received); }, 2000)) return state.SkipWithError("no reply");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RoundTripBareSystemCalls(benchmark::State& state) {
    Devsim devsim;
    if (devsim.path().empty()) return state.SkipWithError("tessaro-devsim did not start");
    // Non-blocking so a read returns at once with what is there; O_NOCTTY keeps the
    // pseudo-terminal from becoming this process's controlling terminal.
    const int fd = ::open(devsim.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return state.SkipWithError("cannot open the pseudo-terminal");
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B38400);
    ::tcsetattr(fd, TCSANOW, &t);
    std::string received;
    char buffer[256];
    for (auto _ : state) {
        received.clear();
        if (::write(fd, kFrame.data(), kFrame.size()) != static_cast<ssize_t>(kFrame.size()))
            return state.SkipWithError("write failed");
        // Replies may arrive in pieces; reads repeat until the last byte is 0x05, each waiting up
        // to 2000 ms.
        while (!endsReply(received)) {
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, 2000) <= 0) return state.SkipWithError("no reply");
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}

double processCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // User plus system time; 1 s 400000 us of user and 0 s 100000 us of system give 1.5.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_ReplyWaitWithoutReply2s(benchmark::State& state) {
    app();
    platform::QtTimer timer;
    int countdown = 0;
    timer.setOnTimer([&] {
        if (countdown > 0) --countdown;
    });
    timer.setInterval(10);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        // 200 ticks of the 10 ms timer make the 2-second wait.
        countdown = 200;
        timer.setEnabled(true);
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // The 5000 ms bound leaves room above the expected 2 s.
        platform::waitUntil([&] { return countdown == 0; }, 5000);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += processCpuSeconds() - cpu0;
        timer.setEnabled(false);
    }
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    // CPU over wall time; 0.02 s of CPU across 2 s of wall time is 1 percent of one core.
    state.counters["cpu_percent_of_core"] = 100 * cpu / wall;
}

} // namespace

BENCHMARK(BM_RoundTripQtSerialControl)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RoundTripBareSystemCalls)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Three fixed iterations, since each lasts about 2 s.
BENCHMARK(BM_ReplyWaitWithoutReply2s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
