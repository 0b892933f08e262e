/*
 * Tests the debug window alone under the shared QApplication: its initial caption, button and
 * empty log, appending with the newest line kept in view, clearing through the button, and the
 * resize handling that keeps the log box at fixed margins. Each test gets a fresh window as a
 * fixture member.
 */
#include "ui/frmDebug.h"

#include "gui_app.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class FrmDebugTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }
    tessaro::frmDebug window;
};

TEST_F(FrmDebugTest, StartsEmptyWithItsCaptionAndButton) {
    EXPECT_EQ(window.windowTitle(), "Debug");
    EXPECT_EQ(window.Command1->text(), "Clear");
    EXPECT_TRUE(window.logText().isEmpty());
}

TEST_F(FrmDebugTest, AddAppendsLinesAndKeepsTheNewestInView) {
    window.resize(300, 150);
    window.show();
    window.Add(QString("Tx: EL010d88"));
    // The explicit length of 9 keeps the 0x01 byte in the view; the expected text shows it passes
    // through unchanged.
    window.Add(std::string_view("Rx: EL0d\x01", 9));
    EXPECT_EQ(window.logText(), QString("Tx: EL010d88\nRx: EL0d\x01\n"));
    for (int i = 0; i < 200; ++i) window.Add(QString("line %1").arg(i));
    // Lets layout and scrolling run before positions are measured.
    QCoreApplication::processEvents();
    const QTextCursor caret = window.RichTextBox1->textCursor();
    EXPECT_TRUE(caret.atEnd());
    // The newest line is in view, not the first.
    QTextCursor newest(window.RichTextBox1->document()->findBlockByNumber(201));
    // Block 201 is the 202nd line: two lines came first, then 200 from the loop, so it holds the
    // last loop line.
    EXPECT_EQ(newest.block().text(), "line 199");
    const QRect viewport = window.RichTextBox1->viewport()->rect();
    EXPECT_TRUE(viewport.contains(window.RichTextBox1->cursorRect(newest)));
    EXPECT_GT(window.RichTextBox1->verticalScrollBar()->value(), 0);
}

TEST_F(FrmDebugTest, ClearEmptiesTheLog) {
    window.Add(QString("Tx: EL010d88"));
    window.Command1->click();
    EXPECT_TRUE(window.logText().isEmpty());
    window.Add(QString("again"));
    EXPECT_EQ(window.logText(), QString("again\n"));
}

TEST_F(FrmDebugTest, ResizeKeepsMarginsAroundTheLog) {
    const QPoint topLeft = window.RichTextBox1->pos();
    // The bottom margin is 120 twips converted to pixels at the window's vertical DPI; at 96 DPI
    // that is 8 pixels.
    const int bottomMargin = 120 * window.logicalDpiY() / 1440;
    for (const QSize size : {QSize(500, 300), QSize(800, 600), QSize(200, 120)}) {
        window.resize(size);
        // Sends the resize event directly so the handler runs at once, whether or not the window
        // is shown.
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(&window, &event);
        EXPECT_EQ(window.RichTextBox1->pos(), topLeft);
        // The right margin equals the left one: a box at x=8 in a 500-wide window must be 484
        // wide.
        EXPECT_EQ(window.RichTextBox1->width(), size.width() - 2 * topLeft.x());
        EXPECT_EQ(window.RichTextBox1->height(), size.height() - (topLeft.y() + bottomMargin));
    }
    // Smaller than the margins: an empty box, no failure.
    QResizeEvent tiny(QSize(4, 4), QSize());
    QCoreApplication::sendEvent(&window, &tiny);
    // Sizes below the margins clamp to zero instead of going negative.
    EXPECT_EQ(window.RichTextBox1->width(), 0);
    EXPECT_EQ(window.RichTextBox1->height(), 0);
}

} // namespace
