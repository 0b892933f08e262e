/*
 * Starts a Python script as a child process, with its standard output on a pipe. It reads the
 * script's first line as the startup reply and stops the child with SIGTERM and waitpid. FtpServer
 * passes the served root to an embedded script and reads two port numbers from the reply.
 */
#include "testkit/loopback_server.h"

#include <csignal>
#include <cstdio>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

namespace {

constexpr int kStartTimeoutMs = 10000;

// Both servers bind port 0, so the system picks free ports, printed together on one line. ListOnly
// drops the MLSD and MLST commands, so a client on that port must fall back to LIST. A failed
// login is answered without delay.
constexpr const char* kFtpScript = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
users = DummyAuthorizer()
users.add_user("user", "secret", sys.argv[1], perm="elradfmwMT")
class Handler(FTPHandler):
    authorizer = users
    auth_failed_timeout = 0
class ListOnly(Handler):
    proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
machine = FTPServer(("127.0.0.1", 0), Handler)
plain = FTPServer(("127.0.0.1", 0), ListOnly)
print(machine.address[1], plain.address[1], flush=True)
machine.serve_forever()
)";

} // namespace

bool PythonServer::start(const std::string& scriptText, const std::vector<std::string>& args) {
    // Any earlier child is stopped first, so at most one runs per object.
    stop();
    const std::string script = scratch_.write("server.py", scriptText).string();
    // Slot 0 is filled in below with the name of whichever interpreter is tried.
    std::vector<std::string> argv{"", script};
    argv.insert(argv.end(), args.begin(), args.end());
    int out[2];
    if (::pipe(out) != 0) return false;
    pid_ = ::fork();
    // In the child, PR_SET_PDEATHSIG has the kernel send SIGTERM when the test process dies.
    // Standard output is moved onto the pipe.
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> pointers;
        for (std::string& a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        // Debian's interpreter carries the server modules; another python3 on PATH may not.
        for (const char* python : {"/usr/bin/python3", "python3"}) {
            // execvp returns only on failure, so the next interpreter is tried. Exit code 127
            // means neither could run.
            pointers[0] = const_cast<char*>(python);
            ::execvp(python, pointers.data());
        }
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is closed above, so read sees end of file once the child exits
    // instead of blocking. Each poll waits up to 10 s for the next byte.
    line_.clear();
    pollfd p{out[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, kStartTimeoutMs) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line_ += c;
    ::close(out[0]);
    // True only when the loop stopped on a line end, not on a timeout, end of file or error.
    return c == '\n';
}

void PythonServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Reset, so a second stop, such as the destructor's, does nothing.
    pid_ = -1;
}

bool FtpServer::start(const std::filesystem::path& root) {
    // The first line must hold two integers, the machine listing port first.
    return server_.start(kFtpScript, {root.string()}) &&
           std::sscanf(server_.firstLine().c_str(), "%d %d", &machinePort, &plainPort) == 2;
}

} // namespace testkit
