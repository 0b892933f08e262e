#pragma once
// Operating-system identification. The hosted-network commands only ask
// whether the system is Windows XP, which this system never is.

#include <string>

namespace tessaro::cloud {

struct OsInfo {
    std::string versionName;   // display name of the running system
    bool isWindowsXP = false;  // never true here; kept so callers read one flag
};

// The calling thread's OS information, as Leggi_Versione_OS last filled it.
// Writable, so tests can stand in for another system.
OsInfo& osInfo();

// Fills this thread's OsInfo from the running system.
void Leggi_Versione_OS();

} // namespace tessaro::cloud
