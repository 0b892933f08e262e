// tessaro-devsim: a simulated bus device for tests and demonstrations.

#include "devsim/device_model.h"
#include "options.h"
#include "pty_line.h"
#include "support/text_codec.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using tessaro::devsim::DeviceModel;
using tessaro::devsim::Line;

// Written only by the signal handler; volatile sig_atomic_t makes that write visible to the poll
// loop.
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

// A reply waiting for its send time; baudAfter is the speed the line takes after writing it (0
// keeps the speed).
struct Pending {
    Clock::time_point due;
    std::string bytes;
    int baudAfter;
};

// Removes the --link symbolic link however the program ends.
struct LinkGuard {
    std::filesystem::path path;
    ~LinkGuard() {
        std::error_code ec;
        if (!path.empty() && std::filesystem::is_symlink(path, ec)) std::filesystem::remove(path, ec);
    }
};

int serve(Line& line, DeviceModel& model, bool verbose) {
    std::deque<Pending> pending;
    for (;;) {
        // Blocks without limit while nothing is queued; otherwise wakes when the front reply is
        // due, rounded up so it never wakes early, with 0 for an overdue reply.
        int timeout = -1;
        if (!pending.empty()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pending.front().due - Clock::now()).count();
            timeout = wait < 0 ? 0 : static_cast<int>(wait);
        }
        pollfd in{line.fd(), POLLIN, 0};
        const int ready = ::poll(&in, 1, timeout);
        // A signal interrupts poll, so the stop flag is checked as soon as it returns.
        if (stopRequested) return 0;
        // EINTR is not a failure; the loop goes round again.
        if (ready < 0 && errno != EINTR) return 1;
        if (ready > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            std::string data;
            if (line.readSome(data) < 0) {
                std::cerr << "tessaro-devsim: the line is gone\n";
                return 1;
            }
            if (verbose && !data.empty()) std::cerr << "rx " << tessaro::hexDump(data) << '\n';
            // The model judges bytes at the sender's speed, so a speed mismatch drops them inside
            // the model.
            for (auto& reply : model.receive(data, line.senderBaud()))
                pending.push_back({Clock::now() + std::chrono::milliseconds(reply.delayMs), std::move(reply.bytes),
                                   reply.baudAfter});
            if (model.hungUp()) {
                // framesSeen includes the frame that triggered the hang-up, hence the minus one.
                if (verbose) std::cerr << "hanging up after " << model.framesSeen() - 1 << " frames\n";
                return 0;
            }
        }
        // The speed switch follows the write, so the reply itself leaves at the old speed.
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            Pending next = std::move(pending.front());
            pending.pop_front();
            if (verbose) std::cerr << "tx " << tessaro::hexDump(next.bytes) << '\n';
            if (!line.writeAll(next.bytes)) return 1;
            if (next.baudAfter != 0) line.setOwnBaud(next.baudAfter);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = tessaro::devsim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "tessaro-devsim: " << error << "\nTry tessaro-devsim --help.\n";
        return 2;
    }
    if (options->help) {
        std::cout << tessaro::devsim::helpText();
        return 0;
    }

    // Without --tty a pseudo-terminal is opened; a real device is opened at the starting baud.
    auto line = options->tty.empty() ? Line::openPty(error) : Line::openTty(options->tty, options->device.baud, error);
    if (!line) {
        std::cerr << "tessaro-devsim: " << error << '\n';
        return 1;
    }
    if (!options->tty.empty()) line->setOwnBaud(options->device.baud);

    LinkGuard link;
    if (!options->link.empty()) {
        std::error_code ec;
        // An existing symbolic link at that path is replaced; any other file there stays, so
        // create_symlink fails and the program exits with 1.
        if (std::filesystem::is_symlink(options->link, ec)) std::filesystem::remove(options->link, ec);
        std::filesystem::create_symlink(line->path(), options->link, ec);
        if (ec) {
            std::cerr << "tessaro-devsim: cannot create " << options->link << ": " << ec.message() << '\n';
            return 1;
        }
        // Set only after creation succeeds, so the guard removes the link only when this run made
        // it.
        link.path = options->link;
    }

    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // Ignoring SIGPIPE makes a write to a closed line return an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // std::endl flushes, so a parent reading the first output line gets the path at once.
    std::cout << line->path() << std::endl;
    DeviceModel model(options->device);
    return serve(*line, model, options->verbose);
}
