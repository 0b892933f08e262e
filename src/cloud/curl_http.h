#pragma once
// HttpTransport over libcurl.
//
// Time-outs follow the request object it replaces: resolving and connecting
// together may take resolveTimeoutMs + connectTimeoutMs; sending and
// receiving fail when no byte moved for the longer of sendTimeoutMs and
// receiveTimeoutMs (an idle limit, checked about once a second), so a slow
// but live reply is not cut off. Redirects are followed, never from https to
// http. https verifies the server against the system's certificate store.
//
// Settings from the environment (HttpSettings::fromEnvironment):
//   TESSARO_CLOUD_CA_FILE     a PEM file of extra trusted certificates (a
//                             private service's CA); the system store stays trusted.
//   TESSARO_CLOUD_CONNECT_TO  HOST:PORT:ADDRESS:PORT[,...]: requests for
//                             HOST:PORT go to ADDRESS:PORT instead, while the
//                             URL, Host header and certificate check still name
//                             HOST (a test service standing in for the real one).

#include "cloud/http_transport.h"

#include <string>
#include <vector>

namespace tessaro::cloud {

struct HttpSettings {
    int resolveTimeoutMs = 10000;
    int connectTimeoutMs = 10000;
    int sendTimeoutMs = 10000;
    int receiveTimeoutMs = 10000;
    std::string caFile;                  // "" = the system store only
    std::vector<std::string> connectTo;  // "HOST:PORT:ADDRESS:PORT" entries
    std::string userAgent;               // "" = "tessaro/<version>"

    // Defaults, with caFile and connectTo from the variables above.
    static HttpSettings fromEnvironment();
};

class CurlHttp final : public HttpTransport {
public:
    explicit CurlHttp(HttpSettings settings = HttpSettings::fromEnvironment());
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::string send(const HttpRequest& request, HttpReply& reply) override;
    const HttpSettings& settings() const { return settings_; }

private:
    // The trusted certificates: system bundle + caFile; "" when caFile is not set.
    std::string trustedCertificates(std::string& failure);

    HttpSettings settings_;
    void* handle_ = nullptr;  // CURL*, kept so connections are reused
};

} // namespace tessaro::cloud
