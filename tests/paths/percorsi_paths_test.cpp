// clsPercorsi: locating parameter files and expanding paths.

#include "paths/percorsi.h"
#include "platform/recording_message_box.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    // Saves the current value, if there is one, before changing it. This lets the destructor tell
    // a variable that was unset from one that was empty.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // The name is kept as a pointer, not copied, so it must outlive the object; the tests pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// withApp returns a clsPercorsi whose app folder is a path under the temporary root, set directly
// without Inzializza.
class PercorsiPaths : public ::testing::Test {
protected:
    testkit::TempDir root;
    tessaro::platform::RecordingMessageBox box;

    std::string at(std::string_view relative) const { return (root / relative).string(); }
    void touch(std::string_view relative) const { root.write(relative, "x"); }
    ombrino::clsPercorsi withApp(std::string_view relative) {
        ombrino::clsPercorsi percorsi(box);
        percorsi.set_App_Path(at(relative));
        return percorsi;
    }
};

// A file name is searched for in Params under the app folder, then under its parent, then under
// its grandparent. When none of them has it, the grandparent's path is returned anyway. Each touch
// adds a nearer copy, which then wins.
TEST_F(PercorsiPaths, OwnParamsThenParentThenGrandparent) {
    auto percorsi = withApp("A/B/C");
    // Nowhere: the grandparent's candidate all the same.
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/Params/param_micro.dat"));
    touch("A/Params/param_micro.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/Params/param_micro.dat"));
    touch("A/B/Params/param_micro.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/B/Params/param_micro.dat"));
    touch("A/B/C/Params/param_micro.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/B/C/Params/param_micro.dat"));
}

// The trailing slash must not count as a level, so the parent of A/B/C/ is still A/B.
TEST_F(PercorsiPaths, TrailingSeparatorOfTheAppFolderIsNotAParentCut) {
    auto percorsi = withApp("A/B/C/");
    touch("A/B/Params/param_cloud.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_cloud.dat"), at("A/B/Params/param_cloud.dat"));
}

// A lower-case params folder and an upper-case PARAM_MICRO.DAT are still found. When both
// spellings exist the exact name wins, and a folder with the file's name is skipped.
TEST_F(PercorsiPaths, NamesDifferingInCaseAreFoundExactNamesPreferred) {
    auto percorsi = withApp("A/B/C");
    touch("A/B/params/PARAM_MICRO.DAT");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/B/params/PARAM_MICRO.DAT"));
    touch("A/B/params/param_micro.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/B/params/param_micro.dat"));
    // A folder of the file's name is no file.
    std::filesystem::create_directories(root / "A/B/C/Params/param_micro.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_micro.dat"), at("A/B/params/param_micro.dat"));
}

// A given folder is tried first, with or without a trailing slash. When it lacks the file, the
// usual search through the app's parents follows.
TEST_F(PercorsiPaths, GivenFolderComesFirstWithOrWithoutSeparator) {
    auto percorsi = withApp("A/B/C");
    touch("elsewhere/param_settaggi.dat");
    touch("A/Params/param_settaggi.dat");
    EXPECT_EQ(percorsi.GetPathFileParam("param_settaggi.dat", at("elsewhere")), at("elsewhere/param_settaggi.dat"));
    EXPECT_EQ(percorsi.GetPathFileParam("param_settaggi.dat", at("elsewhere") + "/"), at("elsewhere/param_settaggi.dat"));
    // Not there: the application's parents are searched as usual.
    EXPECT_EQ(percorsi.GetPathFileParam("param_settaggi.dat", at("empty")), at("A/Params/param_settaggi.dat"));
}

// Climbing stops at the filesystem root, so for /tessaro-no-such-folder the last candidate is
// /Params/param_x.dat. A relative app path of one element yields its own candidate.
TEST_F(PercorsiPaths, SearchStopsAtTheRoot) {
    ombrino::clsPercorsi percorsi(box);
    percorsi.set_App_Path("/tessaro-no-such-folder");
    EXPECT_EQ(percorsi.GetPathFileParam("param_x.dat"), "/Params/param_x.dat");
    percorsi.set_App_Path("relative");
    EXPECT_EQ(percorsi.GetPathFileParam("param_x.dat"), "relative/Params/param_x.dat");
}

// Only a leading . element is replaced by the app folder, while .. and a dot inside a name are
// left as written. With ProgramFiles(x86) unset, %ProgramFiles(x86)% takes the ProgramFiles value.
// The lower-case marker is not expanded.
TEST_F(PercorsiPaths, ConvertPathExpandsTheApplicationMarkerOnlyAsAPathElement) {
    ScopedEnv pf("ProgramFiles", "/pf");
    ScopedEnv x86("ProgramFiles(x86)", std::nullopt);
    ombrino::clsPercorsi percorsi(box);
    percorsi.set_App_Path("/app");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"./data/base.mdb", "/app/data/base.mdb"},
        {".\\data", "/app/data"},
        {"../data/base.mdb", "../data/base.mdb"},
        {"..\\data\\base.mdb", "..\\data\\base.mdb"},
        {"a/../b", "a/../b"},
        {"file./x", "file./x"},
        {"/abs/base.mdb", "/abs/base.mdb"},
        {"%ProgramFiles%/Tftpd32/tftpd32.exe", "/pf/Tftpd32/tftpd32.exe"},
        {"%ProgramFiles(x86)%/Tftpd32", "/pf/Tftpd32"},
        {"%programfiles%/x", "%programfiles%/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(percorsi.Convert_Path(c.in), c.out) << c.in;
}

// With neither variable set, %ProgramFiles% becomes /opt. A ProgramFiles value loses its trailing
// slash, and an existing sibling folder with " (x86)" added serves %ProgramFiles(x86)%. Several
// markers in one string are all expanded, and an explicit ProgramFiles(x86) value wins.
TEST_F(PercorsiPaths, ProgramFilesFolders) {
    {
        ScopedEnv pf("ProgramFiles", std::nullopt);
        ScopedEnv x86("ProgramFiles(x86)", std::nullopt);
        ombrino::clsPercorsi percorsi(box);
        EXPECT_EQ(percorsi.Convert_Path("%ProgramFiles%/T"), "/opt/T");
    }
    {
        // A " (x86)" sibling takes "%ProgramFiles(x86)%".
        ScopedEnv pf("ProgramFiles", at("Programmi") + "/");
        ScopedEnv x86("ProgramFiles(x86)", std::nullopt);
        std::filesystem::create_directories(root / "Programmi (x86)");
        ombrino::clsPercorsi percorsi(box);
        EXPECT_EQ(percorsi.Convert_Path("%ProgramFiles(x86)%/T;%ProgramFiles%/U"),
                  at("Programmi (x86)") + "/T;" + at("Programmi") + "/U");
    }
    {
        ScopedEnv pf("ProgramFiles", "/pf");
        ScopedEnv x86("ProgramFiles(x86)", "/pf32");
        ombrino::clsPercorsi percorsi(box);
        EXPECT_EQ(percorsi.Convert_Path("%ProgramFiles(x86)%/T"), "/pf32/T");
    }
}

// Without a database path, Dir_DB is empty and the other folders sit under the app folder.
// Dir_Params follows an existing lower-case params folder, checked on each call.
TEST_F(PercorsiPaths, FoldersHangOffTheApplicationWithoutADatabase) {
    auto percorsi = withApp("app");
    EXPECT_EQ(percorsi.Dir_DB(), "");
    EXPECT_EQ(percorsi.Dir_Params(), at("app/Params"));
    EXPECT_EQ(percorsi.Dir_Psk(), at("app/Psk"));
    EXPECT_EQ(percorsi.Dir_Log(), at("app/Log"));
    EXPECT_EQ(percorsi.Dir_Settings(), at("app/Settings"));
    std::filesystem::create_directories(root / "app/params");
    EXPECT_EQ(percorsi.Dir_Params(), at("app/params"));
    EXPECT_FALSE(percorsi.DB_Exist());
    EXPECT_FALSE(percorsi.DB_Commesse_Exist());
}

} // namespace
