// The serial-number decoders on any reply bytes: decoding, check digits, the
// identity, the boot date, and the allowed-model list check (its list from
// the rest of the input, one entry a line).
#include "devlink/serial_number.h"

#include "input_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaro::devlink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = tessaro::fuzz::asText(data, size);
    const std::string_view raw = input.substr(0, kSerialLength);
    std::string_view rest = input.substr(raw.size());

    const SerialCodes decoded = decodeSerial(serialCodes(raw));
    (void)serialText(decoded);
    (void)serialCheckOk(decoded);
    const BoardIdentity identity = boardIdentity(decoded);
    (void)parseBootDate(identity.data_boot);

    std::vector<std::string> allowed;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        allowed.emplace_back(line);
        (void)parseListDate(line);
        (void)parseBootDate(line);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    (void)checkAllowedModels(allowed, identity.modello, identity.data_boot);
    return 0;
}
