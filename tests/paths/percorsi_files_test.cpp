// clsPercorsi reading the JSON parameter files through Inzializza.

#include "paths/percorsi.h"
#include "platform/recording_message_box.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using tessaro::platform::MessageIcon;

// Each test gets a fresh temporary root, with the application folder at root/app and parameter
// files written under app/Params. The recording box collects every message Inzializza shows, so
// tests can compare texts, titles and icons.
class PercorsiFiles : public ::testing::Test {
protected:
    testkit::TempDir root;
    tessaro::platform::RecordingMessageBox box;
    ombrino::clsPercorsi percorsi{box};

    std::string app() const { return (root / "app").string(); }
    std::string at(std::string_view relative) const { return (root / relative).string(); }
    std::string param(std::string_view name) const { return at("app/Params/" + std::string(name)); }
    void write(std::string_view relative, std::string_view text) const { root.write(relative, text); }
    void writeParam(std::string_view name, std::string_view text) const { write("app/Params/" + std::string(name), text); }
    std::string init() { return percorsi.Inzializza(app(), "Collaudo"); }
    // Collects the texts of the recorded messages in the order they were shown.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const auto& shown : box.shown()) texts.push_back(shown.text);
        return texts;
    }
};

TEST_F(PercorsiFiles, DatabasePathsAreRelativeToTheApplicationInEitherSeparator) {
    struct Case {
        const char* db;
        std::string percorso;
        std::string dir;
    } cases[] = {
        {"./data/base.mdb", at("app/data/base.mdb"), at("app/data/")},
        {".\\\\data\\\\base.mdb", at("app/data/base.mdb"), at("app/data/")},
        {"data/base.mdb", at("app/data/base.mdb"), at("app/data/")},
        {"../shared/base.mdb", at("app/../shared/base.mdb"), at("app/../shared/")},
        {"..\\\\shared\\\\base.mdb", at("app/../shared/base.mdb"), at("app/../shared/")},
        {"/srv/db/base.mdb", "/srv/db/base.mdb", "/srv/db/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Four backslashes in the C++ source become two in the JSON text and one in the parsed
        // value.
        writeParam("param_percorsi.dat", std::string("{\"db\": \"") + c.db + "\", \"db_commesse\": \"" + c.db + "\"}");
        ASSERT_EQ(init(), "") << c.db;
        EXPECT_EQ(percorsi.Percorso_DB(), c.percorso) << c.db;
        EXPECT_EQ(percorsi.Dir_DB(), c.dir) << c.db;
        EXPECT_EQ(percorsi.Percorso_DB_Commesse(), c.percorso) << c.db;
        EXPECT_EQ(percorsi.Dir_DB_Commesse(), c.dir) << c.db;
        // With a database folder set, the Params, Psk, Log and Settings folders hang off it rather
        // than off the app folder.
        if (!c.dir.empty()) {
            EXPECT_EQ(percorsi.Dir_Params(), c.dir + "Params") << c.db;
            EXPECT_EQ(percorsi.Dir_Psk(), c.dir + "Psk") << c.db;
            EXPECT_EQ(percorsi.Dir_Log(), c.dir + "Log") << c.db;
            EXPECT_EQ(percorsi.Dir_Settings(), c.dir + "Settings") << c.db;
        }
    }
    EXPECT_TRUE(box.shown().empty());
}

// DB_Exist checks the disk on every call. A folder at the database path counts as absent, and
// writing the file afterwards changes the answer without another Inzializza.
TEST_F(PercorsiFiles, DatabaseExistsOnlyAsAFile) {
    writeParam("param_percorsi.dat", R"({"db": "./data/base.mdb", "db_commesse": "./data/commesse"})");
    std::filesystem::create_directories(root / "app/data/commesse");
    ASSERT_EQ(init(), "");
    EXPECT_FALSE(percorsi.DB_Exist());
    EXPECT_FALSE(percorsi.DB_Commesse_Exist());
    write("app/data/base.mdb", "db");
    EXPECT_TRUE(percorsi.DB_Exist());
}

// Once param_percorsi.dat names a database, each parameter file is first looked for in the Params
// folder beside the database, matched even in another case. Only then is it looked for near the
// program, as param_micro.dat shows.
TEST_F(PercorsiFiles, DatabaseParamsFolderWinsOverTheOneNearTheProgram) {
    writeParam("param_percorsi.dat", R"({"db": "./data/base.mdb"})");
    writeParam("param_configurazione.dat", R"({"FAMIGLIE": ["near the program"]})");
    writeParam("param_micro.dat", R"({"ELENCO": []})");
    write("app/data/Params/param_configurazione.dat", R"({"FAMIGLIE": ["beside the database"]})");
    write("app/data/Params/PARAM_CLOUD.DAT", R"({"DOMINI": []})");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Percorso_Configurazione(), at("app/data/Params/param_configurazione.dat"));
    EXPECT_EQ(percorsi.Percorso_Micro(), param("param_micro.dat"));
    EXPECT_EQ(percorsi.Percorso_Cloud(), at("app/data/Params/PARAM_CLOUD.DAT"));
    ASSERT_NE(percorsi.Param_Famiglie(), nullptr);
    EXPECT_EQ(percorsi.Param_Famiglie()->item(1).text(), "beside the database");
    EXPECT_NE(percorsi.Param_Cloud(), nullptr);
}

// On the first read, the copy of param_micro.dat beside the database is found. Rewriting
// param_percorsi.dat as empty text or as an array keeps the earlier database path, yet the lookup
// falls back to app/Params. The database-side search follows whether this read found an object,
// not the stored path.
TEST_F(PercorsiFiles, WithoutAPercorsiObjectTheDatabaseParamsAreNotLookedAt) {
    writeParam("param_percorsi.dat", R"({"db": "./data/base.mdb"})");
    write("app/data/Params/param_micro.dat", R"({"ELENCO": []})");
    writeParam("param_micro.dat", R"({"ELENCO": []})");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Percorso_Micro(), at("app/data/Params/param_micro.dat"));
    for (const char* text : {"", "[]"}) {
        writeParam("param_percorsi.dat", text);
        ASSERT_EQ(init(), "") << text;
        EXPECT_EQ(percorsi.Percorso_DB(), at("app/data/base.mdb")) << text;  // kept from before
        EXPECT_EQ(percorsi.Percorso_Micro(), param("param_micro.dat")) << text;
    }
}

// Only one message is shown on the second read: the warning for the executable path that null kept
// from the first read.
TEST_F(PercorsiFiles, PercorsiFileValues) {
    // Numbers read as text; an absent key empties its path; null keeps it.
    writeParam("param_percorsi.dat", R"({"db": "./a/base.mdb", "db_commesse": "./a/c.mdb", "tftpd32": "./t.exe"})");
    ASSERT_EQ(init(), "");
    writeParam("param_percorsi.dat", R"({"db": 42, "tftpd32": null})");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Percorso_DB(), at("app/42"));
    EXPECT_EQ(percorsi.Percorso_DB_Commesse(), "");
    EXPECT_EQ(percorsi.Tftpd32_Exe(), "");  // kept, then cleared by the missing-file warning
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Tftpd32 non trovato.\r\n" + at("app/t.exe") +
                                                     "\r\nModificare il percorso in param_percorsi.dat"});
}

// An empty file and a file holding only a byte-order mark both read as empty text. The paths stay
// empty and no message appears.
TEST_F(PercorsiFiles, EmptyPercorsiFileLeavesThePathsEmptyAndShowsNothing) {
    for (const char* text : {"", "\xEF\xBB\xBF"}) {
        writeParam("param_percorsi.dat", text);
        ASSERT_EQ(init(), "");
        EXPECT_EQ(percorsi.Percorso_DB(), "");
        EXPECT_EQ(percorsi.Percorso_DB_Commesse(), "");
        EXPECT_EQ(percorsi.Tftpd32_Exe(), "");
    }
    EXPECT_TRUE(box.shown().empty());
}

// Plain text and a JSON array are each reported once, with the Error icon and the caller's title.
// Inzializza still returns empty and goes on to read param_guasti.dat.
TEST_F(PercorsiFiles, TextThatIsNoObjectIsReportedAndReadingGoesOn) {
    for (const char* text : {"percorsi", "[\"a\"]"}) {
        box.clear();
        writeParam("param_percorsi.dat", text);
        writeParam("param_guasti.dat", "\xC2\xA7" "E1\r\ntesto\r\n");
        ASSERT_EQ(init(), "") << text;
        ASSERT_EQ(box.shown().size(), 1u) << text;
        EXPECT_EQ(box.shown()[0].text, "File non valido.\r\n" + param("param_percorsi.dat"));
        EXPECT_EQ(box.shown()[0].title, "Collaudo");
        EXPECT_EQ(box.shown()[0].icon, MessageIcon::Error);
        EXPECT_NE(percorsi.Param_Guasti(), nullptr);
    }
}

// First comes a good read. Param_Micro and Param_Cloud expose the parsed JSON, and item(1) is the
// first element of an array.
TEST_F(PercorsiFiles, InvalidFilesAreReportedInOrderAndReadingGoesOn) {
    writeParam("param_configurazione.dat", R"({"FAMIGLIE": [1, 2]})");
    writeParam("param_micro.dat", R"({"ELENCO": [{"MICRO": ["F030"], "size": 1024}]})");
    writeParam("param_cloud.dat", R"({"DOMINI": [{"id": "7"}]})");
    ASSERT_EQ(init(), "");
    const auto famiglie = percorsi.Param_Famiglie();
    ASSERT_NE(percorsi.Param_Micro(), nullptr);
    EXPECT_EQ((*percorsi.Param_Micro())["ELENCO"].item(1)["size"].int32(), 1024);
    ASSERT_NE(percorsi.Param_Cloud(), nullptr);
    EXPECT_EQ((*percorsi.Param_Cloud())["DOMINI"].item(1)["id"].text(), "7");

    // A file holding only a comment is invalid. The four files are reported with one message each,
    // in the order Inzializza reads them.
    for (const char* name : {"param_configurazione.dat", "param_micro.dat", "param_settaggi.dat", "param_cloud.dat"})
        writeParam(name, "// nothing but a comment\r\n");
    ASSERT_EQ(init(), "");
    const std::string invalid = "File non valido.\r\n";
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{invalid + param("param_configurazione.dat"),
                                                      invalid + param("param_micro.dat"),
                                                      invalid + param("param_settaggi.dat"),
                                                      invalid + param("param_cloud.dat")}));
    // The dictionaries become none, the collections stay as they were.
    EXPECT_EQ(percorsi.Param_Micro(), nullptr);
    EXPECT_EQ(percorsi.Param_Cloud(), nullptr);
    EXPECT_EQ(percorsi.Param_Famiglie(), famiglie);
}

// A configuration file without FAMIGLIE, or with FAMIGLIE as an object, leaves Param_Famiglie null
// and shows no message.
TEST_F(PercorsiFiles, FamiliesMissingOrNoArrayLeaveThePropertyUnset) {
    for (const char* text : {R"({"ALTRO": []})", R"({"FAMIGLIE": {"a": 1}})"}) {
        writeParam("param_configurazione.dat", text);
        ASSERT_EQ(init(), "") << text;
        EXPECT_EQ(percorsi.Param_Famiglie(), nullptr) << text;
    }
    EXPECT_TRUE(box.shown().empty());
}

// A top-level array in any of these four files makes Inzializza stop and return the message naming
// that file instead of showing a box. A fresh clsPercorsi for each file keeps earlier reads from
// mattering. The file is removed afterwards, so the next round sees only its own bad file.
TEST_F(PercorsiFiles, ArrayWhereAnObjectBelongsEndsInzializza) {
    writeParam("param_settaggi.dat", R"({"ENUM_CLIENTE": [], "ENUM_SW": [], "MASK_HW": [], "CONFIGURAZIONI": []})");
    for (const char* name : {"param_configurazione.dat", "param_micro.dat", "param_settaggi.dat", "param_cloud.dat"}) {
        ombrino::clsPercorsi fresh(box);
        writeParam(name, "[1, 2]");
        EXPECT_EQ(fresh.Inzializza(app(), "Collaudo"),
                  "File non valido: manca l'oggetto JSON principale.\r\n" + param(name));
        std::filesystem::remove(param(name));
    }
    EXPECT_TRUE(box.shown().empty());
}

// ENUM_CLIENTE and ENUM_SW are stored before MASK_HW is checked. A failure therefore leaves them
// set while MASK_HW and CONFIGURAZIONI stay null, and param_guasti.dat and param_cloud.dat are
// never read.
TEST_F(PercorsiFiles, MissingMaskHwEndsInzializzaAfterTheEnumerations) {
    writeParam("param_settaggi.dat", R"({"ENUM_CLIENTE": ["a"], "ENUM_SW": ["b", "c"], "CONFIGURAZIONI": []})");
    writeParam("param_guasti.dat", "\xC2\xA7" "E1\r\ntesto\r\n");
    writeParam("param_cloud.dat", R"({"DOMINI": []})");
    EXPECT_EQ(init(), "File non valido: manca l'elenco \"MASK_HW\".\r\n" + param("param_settaggi.dat"));
    ASSERT_NE(percorsi.Param_Settaggi_Enum_Clienti(), nullptr);
    EXPECT_EQ(percorsi.Param_Settaggi_Enum_Clienti()->count(), 1u);
    ASSERT_NE(percorsi.Param_Settaggi_Enum_SW(), nullptr);
    EXPECT_EQ(percorsi.Param_Settaggi_Enum_SW()->count(), 2u);
    EXPECT_EQ(percorsi.Param_Settaggi_Mask_HW(), nullptr);
    EXPECT_EQ(percorsi.Param_Settaggi_Configurazioni(), nullptr);
    // The later steps never ran.
    EXPECT_EQ(percorsi.Param_Guasti(), nullptr);
    EXPECT_EQ(percorsi.Param_Cloud(), nullptr);

    // A MASK_HW that is present but not an array fails the same way as one that is absent.
    writeParam("param_settaggi.dat", R"({"ENUM_CLIENTE": [], "ENUM_SW": [], "MASK_HW": "no", "CONFIGURAZIONI": []})");
    EXPECT_EQ(init(), "File non valido: manca l'elenco \"MASK_HW\".\r\n" + param("param_settaggi.dat"));
    writeParam("param_settaggi.dat", R"({"ENUM_CLIENTE": [], "ENUM_SW": [], "MASK_HW": [], "CONFIGURAZIONI": []})");
    EXPECT_EQ(init(), "");
    EXPECT_NE(percorsi.Param_Guasti(), nullptr);
    EXPECT_NE(percorsi.Param_Cloud(), nullptr);
}

// ProgramFiles is set only while the object is built, so the constructor is where the folder is
// taken from. The executable does not exist, so across Inzializza and two reads of Tftpd32_Exe
// exactly one Warning appears.
TEST_F(PercorsiFiles, TftpWarningComesOnceUntilThePathsAreReadAgain) {
    writeParam("param_percorsi.dat", R"({"tftpd32": "%ProgramFiles%\\Tftpd32\\tftpd32.exe"})");
    setenv("ProgramFiles", at("pf").c_str(), 1);
    ombrino::clsPercorsi withEnvironment(box);
    unsetenv("ProgramFiles");
    ASSERT_EQ(withEnvironment.Inzializza(app(), "Collaudo"), "");
    const std::string exe = at("pf/Tftpd32/tftpd32.exe");
    EXPECT_EQ(withEnvironment.Tftpd32_Exe(), "");
    EXPECT_EQ(withEnvironment.Tftpd32_Exe(), "");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Tftpd32 non trovato.\r\n" + exe + "\r\nModificare il percorso in param_percorsi.dat");
    EXPECT_EQ(box.shown()[0].title, "Collaudo");
    EXPECT_EQ(box.shown()[0].icon, MessageIcon::Warning);

    // Reading param_percorsi.dat again restores the path. With the file now in place, Tftpd32_Exe
    // returns it and no new message is shown.
    withEnvironment.GetPathFilePercorsi();
    write("pf/Tftpd32/tftpd32.exe", "MZ");
    EXPECT_EQ(withEnvironment.Tftpd32_Exe(), exe);
    EXPECT_EQ(box.shown().size(), 1u);
}

// Removing the whole Params folder and reading again leaves Param_Micro and Param_Famiglie
// pointing at the objects from the first read.
TEST_F(PercorsiFiles, ReadingAgainKeepsWhatVanishedFilesHadGiven) {
    writeParam("param_percorsi.dat", R"({"db": "./data/base.mdb"})");
    writeParam("param_micro.dat", R"({"ELENCO": []})");
    writeParam("param_configurazione.dat", R"({"FAMIGLIE": []})");
    ASSERT_EQ(init(), "");
    const auto micro = percorsi.Param_Micro();
    const auto famiglie = percorsi.Param_Famiglie();
    ASSERT_NE(micro, nullptr);
    std::filesystem::remove_all(root / "app/Params");
    ASSERT_EQ(init(), "");
    EXPECT_EQ(percorsi.Param_Micro(), micro);
    EXPECT_EQ(percorsi.Param_Famiglie(), famiglie);
}

} // namespace
