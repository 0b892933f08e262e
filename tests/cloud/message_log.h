#pragma once
// A message box for the cloud tests that logs each box as "title|text".

#include "platform/message_box.h"

#include <string>
#include <vector>

namespace cloudtest {

class MessageLog final : public tessaro::platform::MessageBox {
public:
    explicit MessageLog(std::vector<std::string>& lines) : lines_(lines) {}
    tessaro::platform::MessageAnswer show(const std::string& text, const std::string& title,
                                          tessaro::platform::MessageIcon, tessaro::platform::MessageButtons) override {
        lines_.push_back(title + "|" + text);
        return tessaro::platform::MessageAnswer::Ok;
    }

private:
    std::vector<std::string>& lines_;
};

} // namespace cloudtest
