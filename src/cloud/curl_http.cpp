/*
 * Sends one HttpRequest through a libcurl easy handle that lives as long as the object and is
 * reset before each request. send fills the options from HttpSettings and the request, collects
 * the reply body up to a size limit, and watches for a transfer that goes idle. Afterwards it
 * turns the body into valid UTF-8 for HttpReply. When the settings name an extra certificate file,
 * it is joined with libcurl's default bundle into one in-memory blob. Every failure comes back as
 * a text and never as an exception.
 */
#include "cloud/curl_http.h"

#include "cloud/registration_text.h"
#include "support/text_encoding.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef TESSARO_VERSION
// Builds that do not define the version still get a user agent, "tessaro/0".
#define TESSARO_VERSION "0"
#endif

namespace tessaro::cloud {

namespace {

constexpr const char* kCaFileVariable = "TESSARO_CLOUD_CA_FILE";
constexpr const char* kConnectToVariable = "TESSARO_CLOUD_CONNECT_TO";
constexpr long kMaxRedirects = 10;
// A reply this long is no answer of the service; stop before memory runs out.
constexpr std::size_t kMaxReplyBytes = 16 * 1024 * 1024;
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Calling reset(grown) while the unique_ptr still holds the same head would free the list, so
// release() comes first. When the append fails, `list` keeps the old list.
bool append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    (void)list.release();
    list.reset(grown);
    return true;
}

struct Sink {
    std::string body;
    bool tooLong = false;
};

// If this returns less than it was given, libcurl aborts the transfer with a write error. tooLong
// lets send report the size limit instead of that error. For example, with 10 bytes left under the
// limit, a 16-byte chunk is refused whole.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + bytes > kMaxReplyBytes) {
        sink->tooLong = true;
        return 0;
    }
    sink->body.append(data, bytes);
    return bytes;
}

// Length of the well-formed UTF-8 sequence at text[at], 0 when there is none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    // Leads 0x80..0xC1 and 0xF5..0xFF never start a sequence, so they give 0. The whole candidate
    // sequence is then checked by isValidUtf8.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // A sequence cut off at the end, such as E2 82 as the last two bytes, gives 0, and each byte
    // is replaced on its own.
    if (at + length > text.size()) return 0;
    return isValidUtf8(text.substr(at, length)) ? length : 0;
}

// The reply as UTF-8 text: malformed bytes become U+FFFD.
std::string decodeUtf8(std::string bytes) {
    // A valid reply is returned unchanged without a byte-by-byte rebuild.
    if (isValidUtf8(bytes)) return bytes;
    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            // Only the one bad byte is replaced, and decoding picks up again at the next byte.
            text += kReplacementCharacter;
            ++at;
        } else {
            text.append(bytes, at, length);
            at += length;
        }
    }
    return text;
}

// An empty file reads as true with empty content. Callers that need content check for that
// themselves.
bool readWhole(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    content = all.str();
    return !in.bad();
}

// The send and receive time-outs: a request fails once no byte moved either
// way for this long after the connection stood. (libcurl's low-speed limit
// averages over several seconds, so a body just sent would hide a silent
// server; the progress callback sees every byte and runs about once a second.)
struct IdleWatch {
    CURL* curl;
    std::chrono::milliseconds limit;
    // -1 means the connection does not stand yet, so no byte count has been seen.
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point lastMove;
    bool expired = false;
};

int watchIdle(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
              curl_off_t uploaded) {
    (void)downloadTotal, (void)uploadTotal;
    auto* watch = static_cast<IdleWatch*>(user);
    curl_off_t connected = 0;
    // The pretransfer time stays 0 until the connection is set up. Until then the connect time-out
    // applies, not this idle limit.
    curl_easy_getinfo(watch->curl, CURLINFO_PRETRANSFER_TIME_T, &connected);
    const auto now = std::chrono::steady_clock::now();
    // Any change in the total of bytes moved either way restarts the idle clock.
    if (connected == 0 || downloaded + uploaded != watch->moved) {
        watch->moved = connected == 0 ? -1 : downloaded + uploaded;
        watch->lastMove = now;
        return 0;
    }
    if (now - watch->lastMove < watch->limit) return 0;
    watch->expired = true;
    // A non-zero return makes libcurl abort the transfer. expired lets send report a time-out
    // instead of a generic abort.
    return 1;
}

} // namespace

HttpSettings HttpSettings::fromEnvironment() {
    HttpSettings settings;
    if (const char* ca = std::getenv(kCaFileVariable)) settings.caFile = ca;
    if (const char* map = std::getenv(kConnectToVariable)) {
        // Empty pieces are dropped, so "a,,b," yields two entries.
        for (std::string& entry : splitText(map, ','))
            if (!entry.empty()) settings.connectTo.push_back(std::move(entry));
    }
    return settings;
}

CurlHttp::CurlHttp(HttpSettings settings) : settings_(std::move(settings)) {
    if (settings_.userAgent.empty()) settings_.userAgent = std::string("tessaro/") + TESSARO_VERSION;
}

CurlHttp::~CurlHttp() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

// The default bundle's path comes from the handle, so handle_ must already exist. If that path is
// missing or unreadable, the result holds only the extra file.
std::string CurlHttp::trustedCertificates(std::string& failure) {
    if (settings_.caFile.empty()) return {};
    std::string extra;
    if (!readWhole(settings_.caFile, extra) || extra.empty()) {
        failure = "CA file not readable: " + settings_.caFile;
        return {};
    }
    std::string bundle;
    char* systemBundle = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_CAINFO, &systemBundle) == CURLE_OK &&
        systemBundle != nullptr)
        readWhole(systemBundle, bundle);
    return bundle + "\n" + extra;
}

std::string CurlHttp::send(const HttpRequest& request, HttpReply& reply) {
    // The reply is cleared first, so every failure path leaves it empty.
    reply = {};
    if (handle_ == nullptr) handle_ = curl_easy_init();
    CURL* curl = static_cast<CURL*>(handle_);
    if (curl == nullptr) return "libcurl: no handle";
    // The reset clears the previous request's options, while the handle itself, and with it its
    // open connections, is kept.
    curl_easy_reset(curl);

    std::string failure;
    const std::string certificates = trustedCertificates(failure);
    if (!failure.empty()) return failure;

    Slist headers;
    for (const auto& [name, value] : request.headers)
        if (!append(headers, name + ": " + value)) return "libcurl: out of memory";
    // No "Expect: 100-continue" round trip before a body.
    if (!append(headers, "Expect:")) return "libcurl: out of memory";
    Slist connectTo;
    for (const std::string& entry : settings_.connectTo)
        if (!append(connectTo, entry)) return "libcurl: out of memory";

    Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    // Redirects are allowed only to https when the request started on https.
    const bool https = request.url.rfind("https://", 0) == 0;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Without signals, libcurl's time-outs do not rely on signal handlers, which matters in
    // threaded hosts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (connectTo) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo.get());
    // The sum is formed as long. With the defaults, 10000 + 10000 = 20000 ms for resolving plus
    // connecting.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings_.resolveTimeoutMs) + settings_.connectTimeoutMs);
    // With the defaults the idle limit is max(10000, 10000) = 10000 ms.
    IdleWatch idle{curl, std::chrono::milliseconds(std::max(settings_.sendTimeoutMs, settings_.receiveTimeoutMs)), -1,
                   std::chrono::steady_clock::now(), false};
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchIdle);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &idle);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // NOCOPY makes libcurl read `certificates` in place, so that local must outlive
    // curl_easy_perform, which it does.
    curl_blob trusted{const_cast<char*>(certificates.data()), certificates.size(), CURL_BLOB_NOCOPY};
    if (!certificates.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trusted);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The size is set before the data, so libcurl sends exactly body.size() bytes and does not
        // measure the text up to a null byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        // Other methods, such as DELETE, send a body only when one is given.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (!request.body.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        }
    }

    const CURLcode result = curl_easy_perform(curl);
    // The options point at locals: forget them before they go.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, nullptr);
    // These two are checked before `result`, because an abort from a callback otherwise surfaces
    // only as libcurl's generic error code.
    if (idle.expired) return "Timeout was reached: no data for " + std::to_string(idle.limit.count()) + " ms";
    if (sink.tooLong) return "reply longer than " + std::to_string(kMaxReplyBytes) + " bytes";
    // libcurl's error buffer usually holds a more specific text than the code's generic
    // description.
    if (result != CURLE_OK) return errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(result);
    // After redirects, this is the status of the last response.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.text = decodeUtf8(std::move(sink.body));
    return {};
}

} // namespace tessaro::cloud
