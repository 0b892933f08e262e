// tessaro demo: the README's main job. Until the firmware download exists it
// shows the image codecs on a real file.

#include "cli/command.h"
#include "image/crc16.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int runDemo(const tessaro::cli::Args& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "Usage: tessaro demo [FILE]\n"
                     "Demonstration on FILE (default: this program): CRC-16 of its bytes.\n";
        return tessaro::cli::kOk;
    }
    std::string path = args.empty() ? QCoreApplication::applicationFilePath().toStdString() : args[0];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << '\n';
        return tessaro::cli::kFailed;
    }
    std::ostringstream s;
    s << in.rdbuf();
    const std::string data = s.str();
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", tessaro::image::crc16(data));
    std::cout << path << ": " << data.size() << " bytes, CRC16 " << crc << '\n';
    return tessaro::cli::kOk;
}

const tessaro::cli::Registration reg{"demo", "demonstration of the toolset (the README's main job)", runDemo};

} // namespace
