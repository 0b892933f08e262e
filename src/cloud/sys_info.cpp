/*
 * Keeps the OS information per thread; Leggi_Versione_OS refreshes only the calling thread's copy,
 * so other threads keep their own.
 */
#include "cloud/sys_info.h"

#include <QString>
#include <QSysInfo>

namespace tessaro::cloud {

OsInfo& osInfo() {
    thread_local OsInfo info;
    return info;
}

void Leggi_Versione_OS() {
    OsInfo& info = osInfo();
    info.versionName = QSysInfo::prettyProductName().toStdString();
    info.isWindowsXP = false;
}

} // namespace tessaro::cloud
