/*
 * Starts a test cloud service on loopback. A shell script run by /bin/sh makes a throwaway CA and
 * a server certificate with openssl in a temporary directory. A Python server script is then
 * started with the certificate and key, and its first output line names the HTTP and HTTPS ports.
 * configure() and log() reach the service's /_config and /_log paths over a hand-written HTTP/1.0
 * exchange on the plain port. CloudServiceSuite creates one service per suite and resets it before
 * each test.
 */
#include "cloud_service.h"

#include "cloud_service_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cloudtest {

namespace {

// A throwaway CA and a certificate for both test host names (EC keys: quick to make).
constexpr const char* kMakeCertificates = R"(set -e
cd "$1"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem \
  -days 2 -subj "/CN=Tessaro test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr \
  -subj "/CN=secure.test" 2>/dev/null
printf 'subjectAltName=DNS:secure.test,DNS:cloud.test\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
  -extfile server.ext 2>/dev/null
)";

} // namespace

CloudService::CloudService() {
    const auto script = dir_.write("certificates.sh", kMakeCertificates);
    const std::string command = "/bin/sh '" + script.string() + "' '" + dir_.path().string() + "'";
    // Any step that fails returns early and leaves ok_ false, which CloudServiceSuite::SetUp
    // asserts.
    if (std::system(command.c_str()) != 0) return;
    if (!server_.start(kCloudServiceScript, {(dir_ / "server.pem").string(), (dir_ / "server.key").string()}))
        return;
    // The first line must hold two integers separated by whitespace, HTTP port first; any other
    // line leaves ok_ false.
    ok_ = std::sscanf(server_.firstLine().c_str(), "%d %d", &httpPort_, &httpsPort_) == 2;
}

// Each connectTo entry has the form host:port:address:port. URLs keep the real test host names, so
// the Host header and the certificate name check still see cloud.test or secure.test.
tessaro::cloud::HttpSettings CloudService::httpSettings() const {
    tessaro::cloud::HttpSettings settings;
    settings.connectTo = {"cloud.test:80:127.0.0.1:" + std::to_string(httpPort_),
                          "secure.test:443:127.0.0.1:" + std::to_string(httpsPort_)};
    settings.caFile = caFile();
    settings.receiveTimeoutMs = 1000;
    settings.sendTimeoutMs = 1000;
    return settings;
}

void CloudService::configure(const std::string& config) { call("POST", "/_config", config); }

std::string CloudService::log() { return call("GET", "/_log", ""); }

// HTTP/1.0 by hand, so that the control channel does not depend on the code under test.
std::string CloudService::call(const std::string& method, const std::string& path, const std::string& body) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(httpPort_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    // If connect fails, the response stays empty and the call returns an empty string.
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = method + " " + path + " HTTP/1.0\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        // Reads until the server closes the connection, which the Connection: close header asks
        // for.
        for (ssize_t n; (n = ::recv(s, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(s);
    // Only the body after the first blank line is returned; the status line is not checked.
    const std::size_t start = response.find("\r\n\r\n");
    return start == std::string::npos ? std::string() : response.substr(start + 4);
}

CloudService* CloudServiceSuite::service_ = nullptr;

void CloudServiceSuite::SetUpTestSuite() {
    ::setenv("no_proxy", "*", 1);
    ::setenv("NO_PROXY", "*", 1);
    // Both spellings of no_proxy are set to * before the service starts, so libcurl sends the test
    // host names straight to loopback instead of through a proxy.
    service_ = new CloudService();
}

void CloudServiceSuite::TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
}

// Each test starts from the default behaviour, with an empty registry and log, and copies the
// settings that route to this service.
void CloudServiceSuite::SetUp() {
    ASSERT_TRUE(service_->ok()) << "the test cloud service did not start (python3, openssl)";
    service_->configure("{}");
    settings = service_->httpSettings();
}

} // namespace cloudtest
