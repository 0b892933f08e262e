#pragma once
// frmDebug: the debug log window ("Debug"), a running text log of the frames
// the device command layer sends and receives while a trace is wanted, with
// a "Clear" button. The log has no length limit; it lives as long as the
// window.

#include <QWidget>

#include <string_view>

class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class frmDebug : public QWidget {
public:
    explicit frmDebug(QWidget* parent = nullptr);

    // Appends text and a line end, then puts the caret after the last
    // character so the newest line is in view.
    void Add(const QString& text);
    // The same for a byte string (one char per byte, as frames are).
    void Add(std::string_view bytes);

    // The whole log, one line per Add.
    QString logText() const;

    QPlainTextEdit* RichTextBox1 = nullptr;  // the log
    QPushButton* Command1 = nullptr;         // "Clear": empties the log

protected:
    // The log keeps its left and top; it fills the width less twice its left
    // margin and the height less its top and a bottom margin of 120 twips.
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace tessaro
