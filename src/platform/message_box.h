#pragma once
// Modal message boxes. A GUI host shows a real dialog, a headless host writes
// the text to standard error and gives a configured answer, tests record what
// was shown and play scripted answers. Whoever shows a box holds a reference
// to one of these, handed to it by the host.

#include <string>

namespace tessaro::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Shows text (UTF-8, lines separated by CR LF) under title and blocks until
    // the user answers; returns the button chosen.
    virtual MessageAnswer show(const std::string& text, const std::string& title,
                               MessageIcon icon = MessageIcon::Information,
                               MessageButtons buttons = MessageButtons::Ok) = 0;
};

} // namespace tessaro::platform
