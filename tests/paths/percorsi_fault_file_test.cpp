// clsPercorsi reading param_guasti.dat through Inzializza.

#include "paths/percorsi.h"
#include "platform/recording_message_box.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary root and a message box that records messages instead of showing
// them. init runs Inzializza on root/app with the title Collaudo and returns its failure text,
// which is empty on success.
class PercorsiFaultFile : public ::testing::Test {
protected:
    testkit::TempDir root;
    tessaro::platform::RecordingMessageBox box;
    ombrino::clsPercorsi percorsi{box};

    void writeFaults(std::string_view bytes) const { root.write("app/Params/param_guasti.dat", bytes); }
    std::string init() { return percorsi.Inzializza((root / "app").string(), "Collaudo"); }
};

// Every encoding must yield exactly one section. That section is found by the key "e01" although
// it is written E01, and its text comes back as UTF-8 without the line ending.
TEST_F(PercorsiFaultFile, HeadingsWorkInBothEncodings) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "\xC2\xA7" "E01\r\nUmidit\xC3\xA0 alta\r\n"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\xC2\xA7" "E01\r\nUmidit\xC3\xA0 alta\r\n"},
        {"Windows-1252", "\xA7" "E01\r\nUmidit\xE0 alta\r\n"},
        {"Windows-1252, LF", "\xA7" "E01\nUmidit\xE0 alta\n"},
    };
    for (const auto& c : cases) {
        writeFaults(c.bytes);
        ASSERT_EQ(init(), "") << c.name;
        ASSERT_NE(percorsi.Param_Guasti(), nullptr) << c.name;
        ASSERT_EQ(percorsi.Param_Guasti()->Count(), 1u) << c.name;
        const std::string* text = percorsi.Param_Guasti()->Item("e01");
        ASSERT_NE(text, nullptr) << c.name;
        EXPECT_EQ(*text, "Umidit\xC3\xA0 alta") << c.name;
    }
    EXPECT_TRUE(box.shown().empty());
}

// An empty or removed file leaves Param_Guasti pointing at the very object from the earlier read.
// Only a file with content, even one without any heading, replaces it.
TEST_F(PercorsiFaultFile, EmptyOrMissingFileKeepsTheEarlierSections) {
    EXPECT_EQ(init(), "");
    EXPECT_EQ(percorsi.Param_Guasti(), nullptr);
    writeFaults("\xC2\xA7" "A\r\nuno\r\n");
    ASSERT_EQ(init(), "");
    const auto first = percorsi.Param_Guasti();
    ASSERT_NE(first, nullptr);
    writeFaults("");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Param_Guasti(), first);
    std::filesystem::remove(root / "app/Params/param_guasti.dat");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Param_Guasti(), first);
    // A file with no section at all still replaces them.
    writeFaults("nessuna sezione\r\n");
    ASSERT_EQ(init(), "");
    ASSERT_NE(percorsi.Param_Guasti(), nullptr);
    EXPECT_EQ(percorsi.Param_Guasti()->Count(), 0u);
}

// The third heading "a" repeats "A" in another case, so Inzializza stops and returns the message
// with the file path. The two sections read before it are kept.
TEST_F(PercorsiFaultFile, RepeatedHeadingEndsInzializzaWithTheSectionsBeforeIt) {
    writeFaults("\xC2\xA7" "A\r\nuno\r\n\xC2\xA7" "B\r\ndue\r\n\xC2\xA7" "a\r\ntre\r\n");
    const std::string failure = init();
    EXPECT_EQ(failure, "Sezione ripetuta in param_guasti.dat: a\r\n" + (root / "app/Params/param_guasti.dat").string());
    ASSERT_NE(percorsi.Param_Guasti(), nullptr);
    EXPECT_EQ(percorsi.Param_Guasti()->Count(), 2u);
}

} // namespace
