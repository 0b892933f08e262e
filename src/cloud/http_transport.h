#pragma once
// The HTTP request object of the cloud registration (objHttp): one blocking
// request at a time. The registration talks only to this interface, so tests
// can stand in for the service.

#include <string>
#include <utility>
#include <vector>

namespace tessaro::cloud {

struct HttpRequest {
    std::string method;                                        // "GET", "POST", "DELETE"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::string body;                                          // sent as is; "" = none
};

struct HttpReply {
    long status = 0;       // HTTP status of the final response
    std::string text;      // response body as UTF-8 text
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Sends request and blocks until the whole reply arrived (no event
    // pumping). Returns "" with reply filled in, or a description of why no
    // reply came (unreachable host, time-out, certificate, refused redirect).
    virtual std::string send(const HttpRequest& request, HttpReply& reply) = 0;
};

} // namespace tessaro::cloud
