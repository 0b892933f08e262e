/*
 * Writes each message box as one "title: text" line to a stream, with CR LF turned into LF. It
 * answers without input: OK boxes get Ok, and Yes/No boxes get the configured answer, echoed after
 * an arrow.
 */
#include "platform/console_message_box.h"

#include <iostream>

namespace tessaro::platform {

ConsoleMessageBox::ConsoleMessageBox(std::ostream& out) : out_(out) {}
ConsoleMessageBox::ConsoleMessageBox() : out_(std::cerr) {}

std::string ConsoleMessageBox::terminalLines(std::string text) {
    // Erasing the CR leaves the LF at the same index, so the next search starts on it and moves
    // past. For example, "a\r\nb" becomes "a\nb".
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

MessageAnswer ConsoleMessageBox::show(const std::string& text, const std::string& title, MessageIcon,
                                      MessageButtons buttons) {
    out_ << title << ": " << terminalLines(text) << '\n';
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
        out_ << "-> OK\n";
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        out_ << "-> " << (yes_ ? "Yes" : "No") << '\n';
        return yes_ ? MessageAnswer::Yes : MessageAnswer::No;
    }
    // Only a buttons value outside the enumerators reaches this line, and it answers Ok.
    return MessageAnswer::Ok;
}

} // namespace tessaro::platform
