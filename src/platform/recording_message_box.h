#pragma once
// A message box that shows nothing: it records every call and answers from a
// script. Tests use it to check texts and titles; the command line uses it to
// list afterwards what a library wanted to show.

#include "platform/message_box.h"

#include <deque>
#include <string>
#include <vector>

namespace tessaro::platform {

class RecordingMessageBox : public MessageBox {
public:
    struct Shown {
        std::string text;
        std::string title;
        MessageIcon icon;
        MessageButtons buttons;
    };

    // Answer given once the scripted answers are used up.
    explicit RecordingMessageBox(MessageAnswer defaultAnswer = MessageAnswer::Ok) : default_(defaultAnswer) {}

    MessageAnswer show(const std::string& text, const std::string& title, MessageIcon icon,
                       MessageButtons buttons) override {
        shown_.push_back({text, title, icon, buttons});
        if (script_.empty()) return default_;
        MessageAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }

    // Queues the answer for the next box shown.
    void answerNext(MessageAnswer answer) { script_.push_back(answer); }
    // Every box shown so far, oldest first.
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    MessageAnswer default_;
    std::deque<MessageAnswer> script_;
    std::vector<Shown> shown_;
};

} // namespace tessaro::platform
