/*
 * Checks ConsoleMessageBox, which writes a message as "title: text" to the given stream with CRLF
 * turned into LF. For any buttons other than Ok alone, it answers by itself and writes the chosen
 * answer after an arrow.
 */
#include "platform/console_message_box.h"

#include <gtest/gtest.h>

#include <sstream>

using tessaro::platform::ConsoleMessageBox;
using tessaro::platform::MessageAnswer;
using tessaro::platform::MessageButtons;
using tessaro::platform::MessageIcon;

// setAnswerYes decides Yes/No choices; with the flag off they answer No. OkCancel with the flag
// off answers Ok.
TEST(ConsoleMessageBox, WritesTitleAndTextAndAnswersWhatTheHostConfigured) {
    struct Case {
        MessageButtons buttons;
        bool yes;
        MessageAnswer answer;
        const char* written;
    };
    const Case cases[] = {
        {MessageButtons::Ok, false, MessageAnswer::Ok, "Titolo: File non valido.\n/tmp/a.dat\n"},
        {MessageButtons::OkCancel, false, MessageAnswer::Ok, "Titolo: File non valido.\n/tmp/a.dat\n-> OK\n"},
        {MessageButtons::YesNo, false, MessageAnswer::No, "Titolo: File non valido.\n/tmp/a.dat\n-> No\n"},
        {MessageButtons::YesNo, true, MessageAnswer::Yes, "Titolo: File non valido.\n/tmp/a.dat\n-> Yes\n"},
        {MessageButtons::YesNoCancel, false, MessageAnswer::No, "Titolo: File non valido.\n/tmp/a.dat\n-> No\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        ConsoleMessageBox box(out);
        box.setAnswerYes(c.yes);
        EXPECT_EQ(box.show("File non valido.\r\n/tmp/a.dat", "Titolo", MessageIcon::Warning, c.buttons), c.answer);
        EXPECT_EQ(out.str(), c.written);
    }
}

TEST(ConsoleMessageBox, TerminalLinesKeepsLoneCarriageReturnsAndLineFeeds) {
    EXPECT_EQ(ConsoleMessageBox::terminalLines("a\r\n\r\nb\rc\nd"), "a\n\nb\rc\nd");
}
