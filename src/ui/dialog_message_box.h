#pragma once
// The message box of a GUI host: a modal QMessageBox over the parent window.

#include "platform/message_box.h"

class QWidget;

namespace tessaro::ui {

class DialogMessageBox final : public platform::MessageBox {
public:
    // parent: the window the dialogs are modal to (may be null; not owned).
    explicit DialogMessageBox(QWidget* parent = nullptr) : parent_(parent) {}

    platform::MessageAnswer show(const std::string& text, const std::string& title,
                                 platform::MessageIcon icon = platform::MessageIcon::Information,
                                 platform::MessageButtons buttons = platform::MessageButtons::Ok) override;

private:
    QWidget* parent_;
};

} // namespace tessaro::ui
