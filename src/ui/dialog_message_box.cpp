/*
 * Implements the platform message box with a QMessageBox on the stack. It sets the title, text,
 * icon and buttons from the platform enums and runs the box modally with exec(). It then maps the
 * pressed standard button back to a MessageAnswer.
 */
#include "ui/dialog_message_box.h"

#include <QMessageBox>
#include <QString>

namespace tessaro::ui {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

platform::MessageAnswer DialogMessageBox::show(const std::string& text, const std::string& title, MessageIcon icon,
                                               MessageButtons buttons) {
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    // The platform Error icon maps to QMessageBox's Critical icon.
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // exec() blocks until the box closes and returns the standard button chosen; Yes, No and
    // Cancel map one to one, and any other result, Ok included, is reported as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

} // namespace tessaro::ui
