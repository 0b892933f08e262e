// clsPercorsi reading parameter files made from the input, in a fresh folder
// per input. The input is cut at NUL bytes: parts 1..6 become the files of
// the program's Params folder, parts 7..12 the same files in the Params folder
// beside a database at ./data (an empty part: no file).
#include "paths/percorsi.h"
#include "platform/recording_message_box.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace {

constexpr std::string_view kFiles[] = {"param_percorsi.dat", "param_configurazione.dat", "param_guasti.dat",
                                       "param_micro.dat",    "param_settaggi.dat",       "param_cloud.dat"};
constexpr std::size_t kFileCount = std::size(kFiles);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    // Two levels below the scratch folder, so that the lookups in the parent and
    // grandparent folders stay inside it.
    const fs::path top = tessaro::fuzz::ScratchFolder::instance().path() / "top";
    const fs::path app = top / "home" / "app";
    std::error_code ignored;
    fs::remove_all(top, ignored);
    fs::create_directories(app / "Params");
    fs::create_directories(app / "data" / "Params");

    std::string_view rest = tessaro::fuzz::asText(data, size);
    for (std::size_t part = 0; part < 2 * kFileCount && !rest.empty(); ++part) {
        const std::size_t end = rest.find('\0');
        const std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (text.empty()) continue;
        const fs::path folder = part < kFileCount ? app / "Params" : app / "data" / "Params";
        tessaro::fuzz::writeFile(folder / kFiles[part % kFileCount], text);
    }

    tessaro::platform::RecordingMessageBox box;
    ombrino::clsPercorsi percorsi(box);
    (void)percorsi.Inzializza(app.string(), "Fuzz");
    (void)percorsi.Dir_Params();
    (void)percorsi.Dir_DB_Commesse();
    (void)percorsi.DB_Exist();
    (void)percorsi.Tftpd32_Exe();
    (void)percorsi.GetPathFileParam("param_micro.dat");
    return 0;
}
