#pragma once
// A stand-in for the cloud service inside the test process.

#include "cloud/http_transport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace cloudtest {

// Plays one reply per request in order and keeps every request; an
// unexpected request fails the test.
class ScriptedHttp final : public tessaro::cloud::HttpTransport {
public:
    struct Step {
        Step(std::string text_, long status_ = 200, std::string failure_ = {})
            : text(std::move(text_)), status(status_), failure(std::move(failure_)) {}
        std::string text;
        long status;
        std::string failure;
    };
    std::string send(const tessaro::cloud::HttpRequest& request, tessaro::cloud::HttpReply& reply) override {
        requests.push_back(request);
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected request " << request.method << " " << request.url;
            return "no reply scripted";
        }
        const Step step = steps.front();
        steps.pop_front();
        reply = {step.status, step.text};
        return step.failure;
    }
    std::deque<Step> steps;
    std::vector<tessaro::cloud::HttpRequest> requests;
};

} // namespace cloudtest
