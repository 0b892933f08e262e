// The libcurl request object against the test cloud service: redirects,
// idle time-outs, text decoding, unreachable hosts.

#include "cloud/curl_http.h"

#include "cloud_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace tessaro::cloud;

// Each request builds a new CurlHttp from the suite's settings, so a change a test makes to
// settings applies to its next call.
class CurlHttpTest : public cloudtest::CloudServiceSuite {
protected:
    // send returns an empty string on success and an error text otherwise, and fills the reply in
    // place.
    std::string get(const std::string& url, HttpReply& reply) {
        CurlHttp http(settings);
        return http.send({"GET", url, {}, {}}, reply);
    }
};

TEST_F(CurlHttpTest, RepliesAreUtf8WithMalformedBytesReplaced) {
    service_->configure(R"({"raw": {"GET /ok": [201, "caff\u00c3\u00a8"], "GET /bad": [200, "a\u00ffb\u00c3"]}})");
    HttpReply reply;
    ASSERT_EQ(get("http://cloud.test:80/ok", reply), "");
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.text, "caff\xC3\xA8");
    ASSERT_EQ(get("http://cloud.test:80/bad", reply), "");
    // Each malformed run becomes EF BF BD, the UTF-8 form of U+FFFD. The valid bytes of /ok pass
    // through unchanged.
    EXPECT_EQ(reply.text, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST_F(CurlHttpTest, RedirectsAreFollowedButNeverFromHttpsToHttp) {
    service_->configure(R"({"redirect": {"GET /a": "http://cloud.test:80/b"}, "raw": {"GET /b": [200, "here"]}})");
    HttpReply reply;
    ASSERT_EQ(get("http://cloud.test:80/a", reply), "");
    EXPECT_EQ(reply.text, "here");
    // The same 307 reached over https points at an http location, so this request must end in an
    // error.
    EXPECT_NE(get("https://secure.test:443/a", reply), "");
}

TEST_F(CurlHttpTest, IdleLimitNotTotalTime) {
    // One byte every 0.3 s for 1.5 s: slow, but never idle for the 1 s limit.
    service_->configure(R"({"trickle": {"GET /slow": 0.3}, "raw": {"GET /slow": [200, "12345"]},
                            "delay": {"GET /silent": 3}})");
    HttpReply reply;
    ASSERT_EQ(get("http://cloud.test:80/slow", reply), "");
    EXPECT_EQ(reply.text, "12345");
    // /silent stays quiet for 3 s. Failing well under 2.9 s shows that the idle limit ended the
    // call, not the service.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(get("http://cloud.test:80/silent", reply), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

TEST_F(CurlHttpTest, UnreachableServiceAndUnreadableCaFile) {
    // Maps cloud.test:80 to port 1 on loopback, so the connection attempt fails.
    settings.connectTo = {"cloud.test:80:127.0.0.1:1"};
    HttpReply reply;
    EXPECT_NE(get("http://cloud.test:80/x", reply), "");
    settings.caFile = "/nonexistent/ca.pem";
    // The error text names the unreadable CA path exactly.
    EXPECT_EQ(get("https://secure.test:443/x", reply), "CA file not readable: /nonexistent/ca.pem");
}

} // namespace
