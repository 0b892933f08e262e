/*
 * Builds the "Debug" window from a Clear button and a read-only, unwrapped QPlainTextEdit, with
 * the button wired straight to the editor's clear slot. Add appends at the end and scrolls there.
 * resizeEvent keeps the log box filling the window below the button row.
 */
#include "ui/frmDebug.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace tessaro {

namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// The log starts 8 + 25 + 8 = 41 pixels down, under the button row.
constexpr int kLogTop = kMargin + kButtonHeight + kMargin;
constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 420;
constexpr int kTwipsPerInch = 1440;
constexpr int kBottomMarginTwips = 120;

} // namespace

frmDebug::frmDebug(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Debug");
    Command1 = new QPushButton("Clear", this);
    Command1->setGeometry(kMargin, kMargin, kButtonWidth, kButtonHeight);
    RichTextBox1 = new QPlainTextEdit(this);
    RichTextBox1->setReadOnly(true);
    RichTextBox1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichTextBox1->move(kMargin, kLogTop);
    RichTextBox1->clear();
    connect(Command1, &QPushButton::clicked, RichTextBox1, &QPlainTextEdit::clear);
    // The log box is only positioned here; resizeEvent sets its size.
    resize(kInitialWidth, kInitialHeight);
}

void frmDebug::Add(const QString& text) {
    QTextCursor cursor = RichTextBox1->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + '\n');
    RichTextBox1->setTextCursor(cursor);
    RichTextBox1->ensureCursorVisible();
}

void frmDebug::Add(std::string_view bytes) {
    // fromLatin1 turns each byte into the char of the same value, so multi-byte UTF-8 text shows
    // up as several chars.
    Add(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString frmDebug::logText() const { return RichTextBox1->toPlainText(); }

void frmDebug::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QPoint topLeft = RichTextBox1->pos();
    // 120 twips are a twelfth of an inch; at 96 dpi this is 120 * 96 / 1440 = 8 pixels.
    const int bottomMargin = kBottomMarginTwips * logicalDpiY() / kTwipsPerInch;
    // A window smaller than the margins gives an empty log box, not an error.
    const int width = std::max(0, event->size().width() - 2 * topLeft.x());
    // Example at 640 x 420 and 96 dpi: width 640 - 16 = 624, height 420 - (41 + 8) = 371.
    const int height = std::max(0, event->size().height() - (topLeft.y() + bottomMargin));
    RichTextBox1->resize(width, height);
}

} // namespace tessaro
