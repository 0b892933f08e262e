// tessaro cloud: the cloud account of a device, the application check on the
// account's FTP server, and registration / deletion on the cloud service.

#include "cli/app_path.h"
#include "cli/command.h"
#include "cloud/application_check.h"
#include "cloud/cloud_account.h"
#include "cloud/cloud_registration.h"
#include "cloud/registration_record.h"
#include "paths/percorsi.h"
#include "platform/console_message_box.h"
#include "platform/message_box.h"
#include "support/json_value.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessaro::cloud;
using tessaro::cli::Args;
using tessaro::platform::MessageIcon;

// Handed to Inzializza together with the resolved app path.
constexpr const char* kTitle = "tessaro cloud";

// Used both for --help, to standard output, and after every usage error, to standard error.
void printUsage(std::ostream& out) {
    out << "Usage: tessaro cloud account --domain D --family F [--find-id ID] [--show-secrets] [OPTIONS]\n"
           "       tessaro cloud check-app --id APPID [--domain D] [OPTIONS]\n"
           "       tessaro cloud register RECORD|TEST [--yes] [OPTIONS]\n"
           "       tessaro cloud delete RECORD|TEST [OPTIONS]\n"
           "account    the cloud account of param_cloud.dat for a base address and family\n"
           "           (or its \"id\"); the last matching entry wins; passwords and the key\n"
           "           read *** unless --show-secrets\n"
           "check-app  is the application folder of APPID (\"FFF-AAA-BBB\") on the FTP server\n"
           "           of the account of family FFF (\"9xx\" reads \"0xx\")? --domain chooses\n"
           "           the account when the family has several\n"
           "register   registers the device of RECORD (clientId;resourceId;password;\n"
           "           applicationId;baseAddress) or of the built-in TEST record\n"
           "delete     deletes its registration\n"
           "Options:\n"
           "  --app-path DIR          the folder whose Params are used\n"
           "  --json                  print one JSON object\n"
           "  --yes                   answer Yes when asked to go on after a failed\n"
           "                          application check (default No)\n"
           "  --ca-file FILE          extra trusted CA certificates (PEM) for https\n"
           "                          (default $TESSARO_CLOUD_CA_FILE)\n"
           "  --connect-to H:P:A:P    send requests for host H port P to address A port P\n"
           "                          (repeatable; default $TESSARO_CLOUD_CONNECT_TO)\n"
           "  --test-url URL          base address of the TEST record\n"
           "                          (default $TESSARO_CLOUD_TEST_URL, else http://cloud.example.com)\n"
           "Exit codes: 0 success, 1 the operation returned False, 2 usage error.\n";
}

// action and record are the first two bare words. caFile and testUrl are optional, so leaving them
// out keeps the session's own defaults.
struct Options {
    std::string action;
    std::string record;
    std::string domain, family, findId, appId;
    std::string appPath;
    std::optional<std::string> caFile, testUrl;
    std::vector<std::string> connectTo;
    bool json = false;
    bool yes = false;
    bool showSecrets = false;
};

// nullopt after a usage error (already reported).
std::optional<Options> parse(const Args& args) {
    // Parsing fills only what it sees. The action-specific checks come after the loop.
    Options o;
    // Prints the message, then the usage, to standard error and yields nullopt, so each check can
    // return it directly.
    auto fail = [](const std::string& message) -> std::optional<Options> {
        std::cerr << "tessaro cloud: " << message << '\n';
        printUsage(std::cerr);
        return std::nullopt;
    };
    // Starts at 0 because the action is an ordinary argument here, so flags may come before or
    // after the bare words. A value-taking flag with nothing after it falls through to the "-"
    // check and is rejected.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--json") o.json = true;
        else if (a == "--yes") o.yes = true;
        else if (a == "--show-secrets") o.showSecrets = true;
        else if (a == "--domain" && hasValue) o.domain = args[++i];
        else if (a == "--family" && hasValue) o.family = args[++i];
        else if (a == "--find-id" && hasValue) o.findId = args[++i];
        else if (a == "--id" && hasValue) o.appId = args[++i];
        else if (a == "--app-path" && hasValue) o.appPath = args[++i];
        else if (a == "--ca-file" && hasValue) o.caFile = args[++i];
        else if (a == "--test-url" && hasValue) o.testUrl = args[++i];
        else if (a == "--connect-to" && hasValue) o.connectTo.push_back(args[++i]);
        else if (a.starts_with("-")) return fail("unexpected argument '" + a + "'");
        else if (o.action.empty()) o.action = a;
        else if (o.record.empty()) o.record = a;
        else return fail("unexpected argument '" + a + "'");
    }
    // For account, --find-id alone is enough, while without it both --domain and --family are
    // needed. For example, "account --domain D" alone fails.
    if (o.action == "account" && o.findId.empty() && (o.domain.empty() || o.family.empty()))
        return fail("account needs --domain and --family (or --find-id)");
    if (o.action == "check-app" && o.appId.empty()) return fail("check-app needs --id");
    if ((o.action == "register" || o.action == "delete") && o.record.empty())
        return fail(o.action + " needs a record or TEST");
    // Reached for a name outside the four actions, since the checks above compare only known
    // names. An empty action gets its own message.
    if (o.action != "account" && o.action != "check-app" && o.action != "register" && o.action != "delete")
        return fail(o.action.empty() ? "which action?" : "unknown action '" + o.action + "'");
    return o;
}

// JSON mode writes one compact object holding the texts, the flags as booleans and always an
// errore key. Text mode prints "name: value" lines, with flags as True or False. In both modes a
// non-empty errore also goes to standard error.
void print(const Options& o, const std::vector<std::pair<std::string, std::string>>& texts,
           const std::vector<std::pair<std::string, bool>>& flags, const std::string& errore) {
    if (o.json) {
        QJsonObject object;
        for (const auto& [name, value] : texts) object[QString::fromStdString(name)] = QString::fromStdString(value);
        for (const auto& [name, value] : flags) object[QString::fromStdString(name)] = value;
        object["errore"] = QString::fromStdString(errore);
        std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << '\n';
    } else {
        // Texts come before flags in both output forms.
        for (const auto& [name, value] : texts) std::cout << name << ": " << value << '\n';
        for (const auto& [name, value] : flags) std::cout << name << ": " << (value ? "True" : "False") << '\n';
    }
    if (!errore.empty()) std::cerr << tessaro::platform::ConsoleMessageBox::terminalLines(errore) << '\n';
}

// Order here fixes the order of the text output.
std::vector<std::pair<std::string, std::string>> accountFields(const CloudAccount& a, bool showSecrets) {
    // An empty secret stays empty, so "***" shows only that a value exists. With --show-secrets
    // every value is printed as stored.
    const auto secret = [showSecrets](const std::string& value) {
        return showSecrets || value.empty() ? value : std::string("***");
    };
    return {{"dominio", a.dominio},
            {"Famiglia", a.Famiglia},
            {"cliente", a.cliente},
            {"PORTA", a.PORTA},
            {"userLogin", a.userLogin},
            {"passwordLogin", secret(a.passwordLogin)},
            {"authkey", secret(a.authkey)},
            {"userFtp", a.userFtp},
            {"passwordFtp", secret(a.passwordFtp)},
            {"dominioFtp", a.dominioFtp},
            {"pathFtp", a.pathFtp},
            {"modeFtp", a.modeFtp}};
}

// The account of check-app: by family, and by address when given; exactly one must be found.
std::optional<CloudAccount> accountForApplication(const tessaro::JsonDictionary* params, const Options& o,
                                                  std::string& errore) {
    // The family is derived from the application id by familyCode, and that family is the one
    // stored on the account.
    const std::string family = familyCode(o.appId);
    std::vector<std::string> domains;
    // A given --domain alone makes up the candidate list. Otherwise every DOMINI entry whose
    // famiglia matches adds its dominio once, so repeated entries for one domain do not count as
    // several accounts.
    if (!o.domain.empty()) {
        domains.push_back(o.domain);
    } else if (params != nullptr && (*params)["DOMINI"].isCollection()) {
        for (const tessaro::JsonValue& entry : (*params)["DOMINI"].collection())
            if (entry["famiglia"].toText().value_or("") == family) {
                // An entry without text for dominio adds an empty domain.
                const std::string domain = entry["dominio"].toText().value_or("");
                if (std::find(domains.begin(), domains.end(), domain) == domains.end()) domains.push_back(domain);
            }
    }
    // Two distinct domains are ambiguous.
    if (domains.size() > 1) {
        errore = "more than one account of family '" + family + "': choose one with --domain";
        return std::nullopt;
    }
    CloudAccount account;
    account.dominio = domains.empty() ? std::string() : domains.front();
    account.Famiglia = family;
    // With no candidate domain, Recupera_info_cloud is never called, and the error names an empty
    // domain. The empty id is the same argument the account action passes when --find-id is
    // absent.
    if (domains.empty() || !Recupera_info_cloud(params, "", account)) {
        errore = "no account for '" + account.dominio + "' + '" + family + "' in param_cloud.dat";
        return std::nullopt;
    }
    return account;
}

// Help is recognised only as the first argument. Otherwise the command parses, sets up paths from
// --app-path or the resolved default, loads param_cloud.dat once and runs the chosen action.
int runCloud(const Args& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printUsage(std::cout);
        return tessaro::cli::kOk;
    }
    const std::optional<Options> parsed = parse(args);
    // parse has already printed the error and the usage.
    if (!parsed) return tessaro::cli::kUsage;
    const Options& o = *parsed;

    tessaro::platform::ConsoleMessageBox box;
    // Decides the answer when the box asks whether to go on. Without --yes the answer is No.
    box.setAnswerYes(o.yes);
    ombrino::clsPercorsi percorsi(box);
    const std::string fault = percorsi.Inzializza(tessaro::cli::resolveAppPath(o.appPath), kTitle);
    // A path set-up fault is printed but does not stop the command, so the actions may then run
    // with params null.
    if (!fault.empty()) std::cerr << fault << '\n';
    // paramCloud keeps the parsed file alive while params, a raw pointer into it that may be null,
    // is used below.
    const auto paramCloud = percorsi.Param_Cloud();
    const tessaro::JsonDictionary* params = paramCloud.get();

    // Starts false, so a check-app whose account lookup fails still ends with kFailed.
    bool ok = false;
    try {
        if (o.action == "account") {
            CloudAccount account;
            account.dominio = o.domain;
            account.Famiglia = o.family;
            // account goes in by reference with the requested domain and family. Its fields are
            // printed whether or not a match was found.
            ok = Recupera_info_cloud(params, o.findId, account);
            print(o, accountFields(account, o.showSecrets), {{"trovato", ok}},
                  ok ? "" : "no matching entry in param_cloud.dat ('" + percorsi.Percorso_Cloud() + "')");
        } else if (o.action == "check-app") {
            // Filled either by the account lookup or by the FTP check, and printed in both cases.
            std::string errore;
            if (const auto account = accountForApplication(params, o, errore)) {
                // Starts empty and is passed by reference, together with the FTP fields of the
                // chosen account.
                std::unique_ptr<tessaro::cFTP> ftp;
                ok = Verifica_ApplicationID_Ftp(ftp, account->dominioFtp, account->userFtp, account->passwordFtp,
                                                account->pathFtp, account->modeFtp, o.appId, errore);
            }
            print(o, {{"applicationId", o.appId}}, {}, errore);
        } else {
            CloudSession session;
            session.messageBox = &box;
            // Each session setting is overridden only when its option was given.
            if (o.caFile) session.httpSettings.caFile = *o.caFile;
            if (!o.connectTo.empty()) session.httpSettings.connectTo = o.connectTo;
            if (o.testUrl) session.testBaseAddress = *o.testUrl;
            std::string dominio_censimento, errore;
            bool gia = false, attivo = false;
            // register and delete take the same arguments and report the same outputs: the domain
            // used, whether the device was already registered and whether it is active.
            ok = o.action == "register"
                     ? SkQuendCollaudo_WiFi_Censimento(params, session, o.record, dominio_censimento, gia, attivo,
                                                       errore)
                     : SkQuendCollaudo_WiFi_Censimento_DELETE(params, session, o.record, dominio_censimento, gia,
                                                              attivo, errore);
            print(o, {{"dominio_censimento", dominio_censimento}},
                  {{"dispositivo_gia_censito", gia}, {"dispositivo_attivo", attivo}}, errore);
        }
    } catch (const CloudAccountError& e) {
        // A CloudAccountError from any action ends the command with kFailed.
        std::cerr << "param_cloud.dat: " << e.what() << '\n';
        return tessaro::cli::kFailed;
    }
    return ok ? tessaro::cli::kOk : tessaro::cli::kFailed;
}

// Registers runCloud under "cloud" with its summary when this static object is constructed.
const tessaro::cli::Registration reg{"cloud", "cloud account, application check, device registration and deletion",
                                     runCloud};

} // namespace
