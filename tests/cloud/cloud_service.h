#pragma once
// A stand-in for the cloud REST service on loopback (python3 http.server),
// plain HTTP on one port and HTTPS on another, sharing one registry of
// things. Its behaviour is set per test through configure(); every request
// it received can be read back. Certificates come from a throwaway CA made
// with openssl for the names "cloud.test" and "secure.test".

#include "cloud/curl_http.h"
#include "testkit/loopback_server.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>

namespace cloudtest {

class CloudService {
public:
    // Starts the service; ok() tells whether it came up.
    CloudService();
    bool ok() const { return ok_; }
    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    // PEM file of the CA that signed the service's certificate.
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    // Request settings that send cloud.test:80 and secure.test:443 here,
    // trust the CA and give up after 1 s without data.
    tessaro::cloud::HttpSettings httpSettings() const;

    // Replaces the behaviour and clears the registry and the log. config is
    // a JSON object, see the script for its members.
    void configure(const std::string& config);
    // The requests received since the last configure(), as a JSON array of
    // {"method", "path", "headers" (lower-case names), "body"}.
    std::string log();

private:
    std::string call(const std::string& method, const std::string& path, const std::string& body);

    testkit::TempDir dir_;
    testkit::PythonServer server_;
    bool ok_ = false;
    int httpPort_ = 0;
    int httpsPort_ = 0;
};

// A suite that shares one service: it starts before the first test and is
// reset to the default behaviour before each one. Requests never go to a
// proxy the environment names.
class CloudServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static CloudService* service_;
    tessaro::cloud::HttpSettings settings;  // service_->httpSettings()
};

} // namespace cloudtest
