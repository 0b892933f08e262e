#pragma once
// clsPercorsi: where the tool family keeps its database, logs, settings and
// parameter files, and the parsed contents of those files.
//
// Paths use the native separator "/". Values in param_percorsi.dat may use "/"
// or "\"; "%ProgramFiles%" and "%ProgramFiles(x86)%" expand to the environment
// variables of those names when set, otherwise to /opt (and to "/opt (x86)"
// when that folder exists); "./" or ".\" at the start of a path, or right
// after a separator, stands for App_Path. Parameter files and "Params" folders
// are looked up by their exact name first, then without regard to case.
// Parameter files are read as UTF-8, or as Windows-1252 when they are not
// valid UTF-8; a UTF-8 byte-order mark is skipped.
//
// A missing parameter file is never an error: its property keeps its value.
// Text that is not JSON shows "File non valido." in a message box and reading
// goes on. Structural faults end Inzializza, which returns their message.

#include "paths/fault_texts.h"
#include "platform/message_box.h"
#include "support/json_value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ombrino {

class clsPercorsi {
public:
    using Dictionary = std::shared_ptr<const tessaro::JsonDictionary>;  // nullptr: none
    using Collection = std::shared_ptr<const tessaro::JsonCollection>;  // nullptr: none

    // messageBox shows the error and warning boxes of the object (title
    // MSGBOX_TITLE, one OK button); it is not owned and must outlive the object.
    explicit clsPercorsi(tessaro::platform::MessageBox& messageBox);

    // The host's folder, without a trailing separator.
    const std::string& App_Path() const { return m_app_path; }
    void set_App_Path(std::string value) { m_app_path = std::move(value); }
    // Title of every message box the object shows.
    const std::string& MSGBOX_TITLE() const { return m_msgbox_title; }
    void set_MSGBOX_TITLE(std::string value) { m_msgbox_title = std::move(value); }

    // param_micro.dat whole (key "ELENCO": entries with "MICRO" names and "size").
    Dictionary Param_Micro() const { return m_param_micro; }
    // The "FAMIGLIE" array of param_configurazione.dat.
    Collection Param_Famiglie() const { return m_param_famiglie; }
    // The sections of param_guasti.dat.
    std::shared_ptr<const FaultTexts> Param_Guasti() const { return m_param_guasti; }
    // The arrays "ENUM_CLIENTE", "ENUM_SW", "MASK_HW", "CONFIGURAZIONI" of param_settaggi.dat.
    Collection Param_Settaggi_Enum_Clienti() const { return m_param_settaggi_enum_clienti; }
    Collection Param_Settaggi_Enum_SW() const { return m_param_settaggi_enum_sw; }
    Collection Param_Settaggi_Mask_HW() const { return m_param_settaggi_mask_hw; }
    Collection Param_Settaggi_Configurazioni() const { return m_param_settaggi_configurazioni; }
    // param_cloud.dat whole (key "DOMINI": the cloud accounts).
    Dictionary Param_Cloud() const { return m_param_cloud; }

    // Folder of Percorso_DB up to and including its last separator; "" when the
    // path is empty or has no separator.
    std::string Dir_DB() const;
    // The same for Percorso_DB_Commesse.
    std::string Dir_DB_Commesse() const;
    // True when a regular file exists at Percorso_DB / Percorso_DB_Commesse.
    bool DB_Exist() const;
    bool DB_Commesse_Exist() const;
    // Dir_DB + "Params", "Psk", "Log", "Settings" (no trailing separator); App_Path
    // stands in for Dir_DB when that is empty.
    std::string Dir_Params() const;
    std::string Dir_Psk() const;
    std::string Dir_Log() const;
    std::string Dir_Settings() const;

    // The stored paths ("" until known).
    const std::string& Percorso_DB() const { return m_percorso_db; }
    const std::string& Percorso_DB_Commesse() const { return m_percorso_db_commesse; }
    const std::string& Percorso_Configurazione() const { return m_percorso_configurazione; }
    const std::string& Percorso_Guasti() const { return m_percorso_guasti; }
    const std::string& Percorso_Micro() const { return m_percorso_micro; }
    const std::string& Percorso_Settaggi() const { return m_percorso_settaggi; }
    const std::string& Percorso_Cloud() const { return m_percorso_cloud; }

    // The TFTP server's path. When it is set but no file exists there, shows the
    // "Tftpd32 non trovato." warning once and clears the path (returns "").
    std::string Tftpd32_Exe();

    // Locates param_percorsi.dat and the other parameter files, then sets the
    // three paths from it; when it held a JSON object, the parameter files found
    // in Dir_Params replace the others. Returns the path of param_percorsi.dat.
    std::string GetPathFilePercorsi();
    // Where the parameter file nome is to be read: in Init_Dir when given, else in
    // App_Path's "Params" folder, then its parent's and grandparent's; when none
    // holds it, the grandparent's candidate all the same.
    std::string GetPathFileParam(const std::string& nome, const std::string& Init_Dir = "") const;
    // path_file with "%ProgramFiles(x86)%", "%ProgramFiles%" and the "./" marker expanded.
    std::string Convert_Path(const std::string& path_file) const;

    // Sets App_Path and MSGBOX_TITLE, then reads every parameter file. Returns ""
    // on success, or the message of the structural fault that stopped it (a JSON
    // array where an object belongs, a missing array in param_settaggi.dat, a
    // repeated heading in param_guasti.dat); files read before it stay read.
    [[nodiscard]] std::string Inzializza(const std::string& strPath, const std::string& strTitle);

private:
    std::string Leggi_Configurazione();
    std::string Leggi_Micro();
    std::string Leggi_Settaggi();
    std::string Leggi_Guasti();
    std::string Leggi_Cloud();

    // nullopt: nothing to read (no file, empty text); an empty value: text that
    // is neither an object nor an array, already reported; otherwise the tree.
    std::optional<tessaro::JsonValue> readJsonFile(const std::string& path);
    // Leggi_Micro and Leggi_Cloud: the whole object, or none for text that is no JSON.
    std::string readWholeObject(const std::string& path, Dictionary& target);
    // Sets the three paths from param_percorsi.dat; false when it is missing,
    // empty or no JSON object (nothing set).
    bool readPercorsiFile(const std::string& path);
    void showInvalidFile(const std::string& path);
    std::string folderBesideDatabase(std::string_view name) const;

    tessaro::platform::MessageBox& m_message_box;
    std::string m_app_path;
    std::string m_msgbox_title;
    std::string m_percorso_db;
    std::string m_percorso_db_commesse;
    std::string m_tftpd32_exe;
    std::string m_percorso_configurazione;
    std::string m_percorso_guasti;
    std::string m_percorso_micro;
    std::string m_percorso_settaggi;
    std::string m_percorso_cloud;
    Dictionary m_param_micro;
    Collection m_param_famiglie;
    std::shared_ptr<const FaultTexts> m_param_guasti;
    Collection m_param_settaggi_enum_clienti;
    Collection m_param_settaggi_enum_sw;
    Collection m_param_settaggi_mask_hw;
    Collection m_param_settaggi_configurazioni;
    Dictionary m_param_cloud;
    // The program-files folder, without a trailing separator.
    std::string m_program_files;
    // "%ProgramFiles(x86)%" from the environment, "" when not set there.
    std::string m_program_files_x86;
};

} // namespace ombrino
