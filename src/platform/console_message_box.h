#pragma once
// The message box of a host without a GUI: the title and text go to an output
// stream (standard error by default) and a question gets the answer the host
// configured (No unless told otherwise), so nothing ever waits for a person.

#include "platform/message_box.h"

#include <iosfwd>

namespace tessaro::platform {

class ConsoleMessageBox final : public MessageBox {
public:
    // out: where boxes are written (not owned; must outlive the box).
    explicit ConsoleMessageBox(std::ostream& out);
    ConsoleMessageBox();  // standard error

    // The answer to Yes/No questions (initially No); OK/Cancel boxes answer Ok.
    void setAnswerYes(bool yes) { yes_ = yes; }

    MessageAnswer show(const std::string& text, const std::string& title, MessageIcon icon = MessageIcon::Information,
                       MessageButtons buttons = MessageButtons::Ok) override;

    // CR LF line ends as plain LF, for a terminal.
    static std::string terminalLines(std::string text);

private:
    std::ostream& out_;
    bool yes_ = false;
};

} // namespace tessaro::platform
