#pragma once
// The context every clsBCS of the process shares: what Inizializza was given
// and the test bench. One copy per process, as hosts expect when they set the
// bench on one object and use it through another.

#include <string>

namespace ombrino {
class clsPercorsi;
}

namespace tessaro {
class clsBancoTest;
}

namespace tessaro::devlink {

class BenchCarrier;

struct BcsProcessContext {
    ombrino::clsPercorsi* percorsi = nullptr;  // not owned; lives as long as the process uses it
    std::string appPath;                       // stored, not read by the library
    std::string appTitle;                      // title of message boxes of the image tools
    clsBancoTest* bancoTest = nullptr;         // the BancoTest property (not owned)
    // How the link layer reaches the bench; set together with bancoTest by the
    // bench subsystem (clsBancoTest implements BenchCarrier). While set, link
    // operations go through the bench.
    BenchCarrier* benchCarrier = nullptr;
};

BcsProcessContext& bcsProcessContext();

} // namespace tessaro::devlink
