// The cloud members of clsBCS: accounts from the paths object handed to
// Inizializza, registration with the object's session and message box.

#include "cloud/cloud_account.h"
#include "cloud/cloud_registration.h"
#include "devlink/clsBCS.h"
#include "paths/percorsi.h"
#include "platform/recording_message_box.h"
#include "scripted_http.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace {

using tessaro::clsBCS;
using tessaro::platform::MessageAnswer;
using tessaro::platform::RecordingMessageBox;

// Each test gets a fresh temporary application folder whose param_cloud.dat holds two accounts:
// "x", complete, and "y", with a null port. percorsi is built on boxes, which is declared before
// it and so is constructed first.
class BcsCloudTest : public ::testing::Test {
protected:
    BcsCloudTest() : percorsi(boxes) {
        app.write("Params/param_cloud.dat", R"({"DOMINI": [
            {"id": "x", "dominio": "http://cloud.test", "famiglia": "002", "porta": "80", "cliente": "C",
             "userlogin": "u", "passwordlogin": "p", "dominioftp": "127.0.0.1:1", "pathftp": "/apps/001"},
            {"id": "y", "dominio": "http://cloud.test", "famiglia": "003", "porta": null}]})");
        // Inzializza returns an empty string on success; bcs then reads its accounts through
        // percorsi.
        EXPECT_EQ(percorsi.Inzializza(app.path().string(), "test"), "");
        bcs.Inizializza(&percorsi, app.path().string(), "test", true);
    }
    ~BcsCloudTest() override { bcs.Inizializza(nullptr, "", "", true); }  // the context is process-wide

    testkit::TempDir app;
    RecordingMessageBox boxes;
    ombrino::clsPercorsi percorsi;
    clsBCS bcs;
};

TEST_F(BcsCloudTest, AccountFromTheParameterFile) {
    std::string dominio = "http://cloud.test", famiglia = "002", cliente, porta, user, password, key, userFtp,
                passwordFtp, ftp, path, mode;
    // The empty id selects the account by dominio and famiglia, here "x", whose entry has no mode,
    // so mode comes back empty.
    ASSERT_TRUE(bcs.Recupera_info_cloud("", dominio, famiglia, cliente, porta, user, password, key, userFtp,
                                        passwordFtp, ftp, path, mode));
    EXPECT_EQ(cliente, "C");
    EXPECT_EQ(porta, "80");
    EXPECT_EQ(path, "/apps/001");
    EXPECT_EQ(mode, "");
    EXPECT_FALSE(bcs.Recupera_info_cloud("z", dominio, famiglia, cliente, porta, user, password, key, userFtp,
                                         passwordFtp, ftp, path, mode));
    // The failed lookup of "z" leaves the outputs of the previous call in place.
    EXPECT_EQ(porta, "80");
    // A null port is not taken as empty: the account is rejected with an exception.
    EXPECT_THROW(bcs.Recupera_info_cloud("y", dominio, famiglia, cliente, porta, user, password, key, userFtp,
                                         passwordFtp, ftp, path, mode),
                 tessaro::cloud::CloudAccountError);
}

TEST_F(BcsCloudTest, RegistrationAsksThroughTheObjectsMessageBox) {
    auto http = std::make_unique<cloudtest::ScriptedHttp>();
    // The scripted replies are handed out in order, one per request.
    http->steps = {{R"({"token":"t"})"}, {"null"}, {R"({"status":500})"}};
    // From here on the session owns the scripted client, and http is empty after the move.
    bcs.cloudSession().objHttp = std::move(http);
    RecordingMessageBox question{MessageAnswer::No};
    // Fields are separated by ';'; the fourth, 002-101-101, reappears in the generation URL
    // checked below.
    const std::string record = "A1B2C3D4E5F6;28553740494524392521;0123456789abcdef0123;002-101-101;http://cloud.test";
    std::string dominio, errore;
    bool gia = false, attivo = false;
    // Without a box the failed application check is answered No.
    EXPECT_FALSE(bcs.SkQuendCollaudo_WiFi_Censimento(record, dominio, gia, attivo, errore));
    EXPECT_EQ(errore, "Errore FTP. Operazione annullata");
    // question answers No by default; the queued Yes is for the one box that the next call shows.
    question.answerNext(MessageAnswer::Yes);
    bcs.setMessageBox(&question);
    EXPECT_FALSE(bcs.SkQuendCollaudo_WiFi_Censimento(record, dominio, gia, attivo, errore));
    EXPECT_EQ(question.shown().size(), 1u);
    // It went on to the service: logged in, found nothing, and the generation was refused.
    EXPECT_TRUE(errore.starts_with("POST:\r\nhttp://cloud.test:80/things/generate/002-101-101\r\n")) << errore;
    // An empty record returns false with a message of its own.
    EXPECT_EQ(bcs.SkQuendCollaudo_WiFi_Censimento_DELETE("", dominio, gia, attivo, errore), false);
    EXPECT_EQ(errore, "Dati censimento non passati");
}

} // namespace
