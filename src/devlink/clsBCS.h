#pragma once
// clsBCS: the one object through which a host talks to a device. It opens and
// closes the device's serial link, exchanges command and bootloader frames,
// and (in the other subsystems) downloads firmware, loads images and runs the
// test and commissioning commands.
//
// This header declares the whole class; member definitions live in the
// folder of the subsystem they belong to (devlink/ for the object, transport
// and links; image/, devtest/, cloud/ ... for theirs).
//
// A host creates one object, hands it its controls (Ser_BCS, Timer_BCS, ...),
// calls Inizializza once and receives progress and prompts through the event
// sink. Operations never throw: they return a message ("" = success) or a
// boolean. Everything runs on the host's one thread; waits pump its events,
// so a host's handlers (a Cancel button setting Abort or In_Dwn_BCS = False)
// run in the middle of an operation. A host must not start a second operation
// on the same object from such a handler.
//
// The firmware image (the flash buffer, the image fields LEN_BUFFER ..
// len_cod_bcs_hex_string and the loaders hex_decodifica, importa_bin,
// importa_prg, hex_genera_bcs, TipoMicro) is the FlashImage part of the
// object: one copy, which the download and the transport read and write.
// Its message boxes go to the box given to setMessageBox, titled with the
// title given to Inizializza; its waits pump the host's events.

#include "devlink/bcs_events.h"
#include "devlink/bcs_options.h"
#include "devlink/bcs_state.h"
#include "devlink/frame_markers.h"
#include "image/flash_image.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrino {
class clsPercorsi;
}

namespace tessaro {

class clsBancoTest;
class JsonDictionary;

namespace devlink {
struct BcsInternals;
}
namespace platform {
class MessageBox;
}
namespace cloud {
struct CloudSession;
}

class clsBCS : public image::FlashImage {
public:
    // Protocol 0, TIMEOUT_TX 200, Step_Timeout 1; creates the option objects.
    clsBCS();
    // Releases the option objects and lets go of the host's controls (their
    // notifications no longer reach this object). Never closes a port the host
    // left open: close the link first (In_Link_OFF).
    ~clsBCS();
    clsBCS(const clsBCS&) = delete;
    clsBCS& operator=(const clsBCS&) = delete;

    // The receiver of the events, the image loaders' included (not owned;
    // nullptr = none, the default).
    void setEvents(clsBCSEvents* sink) {
        events_ = sink;
        FlashImage::setEvents(sink);
    }
    // setMessageBox (from FlashImage): the host's message boxes for the image
    // tools (not owned; nullptr = none shown).

    // ---- Link state and settings
    bool In_Dwn_Indirizzo = false;     // busy flag of the address-setting command
    bool In_Dwn_TX = false;            // a frame was sent and its reply is awaited; a host may clear it to cancel
    bool In_Dwn_BCS = false;           // a download runs; a host clears it to cancel before the next page
    std::int16_t Porta_Com = 0;        // COM number of the device link (1 = COM1)
    // Device path used for the device link instead of what COM Porta_Com
    // resolves to (platform/com_ports.h); "" = resolve Porta_Com. Messages
    // still name COM Porta_Com.
    std::string Porta_Com_Path;
    bool m_Ser_USB_In_Dwn_TX = false;  // busy flag of the USB link; USB_Link_OFF clears it
    std::int32_t TIMEOUT_TX = 200;     // reply time-out in timer steps; In_Link_ON/OFF restore 200
    bool Abort = false;                // set by a host to end the reply wait; cleared when honoured
    bool DEBUG_SERIALE = false;        // trace every command frame sent and received (frame_trace.h)
    // Length in milliseconds of one step of the reply timer (default 10). Sites
    // whose devices relied on the longer effective steps of a coarse system
    // clock (15.6 ms) can set 16 to get the same time-outs.
    std::int32_t Timer_Tick_ms = 10;

    // ---- Properties
    // Subtracted from the reply countdown on every timer step (initial 1;
    // values below 1 count as 1).
    std::int16_t Step_Timeout() const { return m_Step_Timeout; }
    void set_Step_Timeout(std::int16_t value) { m_Step_Timeout = value; }
    // Frame-marker set: 1 selects the second set; any other value stores 0.
    std::int16_t Protocollo_Start_Stop() const { return m_Protocollo_Start_Stop; }
    void set_Protocollo_Start_Stop(std::int16_t value) { m_Protocollo_Start_Stop = value == 1 ? 1 : 0; }
    // Frame markers of the current set.
    std::uint8_t BCS_START() const { return markers().bcsStart; }
    std::uint8_t BCS_STOP() const { return markers().bcsStop; }
    std::uint8_t BCS_START_QUEND() const { return devlink::BCS_START_QUEND; }
    std::uint8_t BCS_STOP_QUEND() const { return devlink::BCS_STOP_QUEND; }
    std::uint8_t BOOT_HEADER() const { return devlink::BOOT_HEADER; }
    std::uint8_t BOOT_START() const { return markers().bootStart; }
    std::uint8_t BOOT_STOP() const { return markers().bootStop; }

    // Option objects, created with the object and owned by it.
    clsBCSRiavvio& Riavvio() { return m_Riavvio; }
    clsBCSMulti485& Multi485() { return m_Multi485; }
    clsBCSTunnelTCP& TunnelTCPIP() { return m_TunnelTCPIP; }
    clsBCSTunnelTCP& TCPTest() { return m_TCPTest; }
    clsBCSTunnelTCP& UDPTest() { return m_UDPTest; }

    // The test bench, one for every clsBCS of the process (not owned; nullptr
    // = none). While it is set, link operations go through the bench.
    clsBancoTest* BancoTest() const;
    void set_BancoTest(clsBancoTest* bench);

    // True when the corresponding socket control was handed over.
    bool TCPTest_Winsock_Configurato() const { return controls_.m_TCPTest_Winsock != nullptr; }
    bool UDPTest_Winsock_Configurato() const { return controls_.m_UDPTest_Winsock != nullptr; }

    // Board identity decoded from the serial number; "" until read.
    const std::string& Scheda_Modello() const { return identity_.Scheda_Modello; }
    const std::string& Scheda_Numero_prog() const { return identity_.Scheda_Numero_prog; }
    const std::string& Scheda_data_boot() const { return identity_.Scheda_data_boot; }
    const std::string& Scheda_NomeSk() const { return identity_.Scheda_NomeSk; }

    // ---- Set-up
    // Stores the paths object (not owned; it must outlive every use), the
    // application folder and title in the context shared by every clsBCS of
    // the process; nobeep silences BEEP_Scheda on this object. Call it once,
    // before anything that reads parameter files.
    void Inizializza(ombrino::clsPercorsi* Percorsi, std::string strPath, std::string strTitle, bool nobeep);

    // Control hand-over: the host keeps ownership; a control must outlive the
    // object or be handed back with nullptr first. The device port and timer
    // deliver their notifications to this object from then on.
    void Ser_BCS(platform::SerialPortControl* control);
    void Timer_BCS(platform::TimerControl* control);
    void Ser_USB(platform::SerialPortControl* control);
    void Timer_USB(platform::TimerControl* control);
    void TunnelTCPIP_Winsock(platform::SocketControl* control);
    void TCPTest_Winsock(platform::SocketControl* control);
    void UDPTest_Winsock(platform::SocketControl* control);

    // Two short 2000 Hz beeps (stato True) or one long 500 Hz beep (False);
    // nothing when Inizializza was given nobeep. Best effort (devlink/beeper.h).
    void BEEP_Scheda(bool stato);

    // ---- Links (each returns "" on success, else the message for the operator)
    // Opens the device link on Porta_Com with Set_Com ("baud,n,8,1"; the
    // bootloader link is "38400,n,8,1"); through the bench when BancoTest is
    // set (boot_mode then selects the bench's end-of-frame marker); nothing to
    // open with the tunnel enabled. An open port is closed and reopened.
    // "Apertura COM<n> a <baud>" when the port does not open.
    std::string In_Link_ON(std::string_view Set_Com = "38400,n,8,1", bool boot_mode = false);
    // Closes the device link; also ends any download (In_Dwn_BCS = False) and
    // restores TIMEOUT_TX = 200.
    std::string In_Link_OFF();
    // True when the device link is open (always False with the tunnel enabled).
    bool In_Link_STATUS() const;
    // Asks the bootloader for speed index CambioVelocita (1..6 = 4800 ..
    // 115200; 0 = keep the speed, nothing sent) and reopens the link at it.
    std::string In_Link_CambioVelocita(std::int16_t CambioVelocita);
    // The baud text of a speed index: 1..6 -> "4800" .. "115200"; else "".
    std::string ConvertiCambioVelocita(std::int16_t CambioVelocita) const;
    // Opens the USB link on COM USB_Com. "Apertura USB(COM)<n> a <baud>" when
    // the port does not open.
    std::string USB_Link_ON(std::int16_t USB_Com, std::string_view Set_Com = "38400,n,8,1");
    // Closes the USB link and clears m_Ser_USB_In_Dwn_TX; always "".
    std::string USB_Link_OFF();
    // The open state of the USB port.
    bool USB_Link_STATUS() const;

protected:
    // The process-wide title given to Inizializza.
    std::string messageTitle() const override;

private:
    friend struct devlink::BcsInternals;
    // The title of the image message boxes is the process-wide one (Inizializza).
    using FlashImage::setTitle;

    devlink::FrameMarkers markers() const { return devlink::markersFor(m_Protocollo_Start_Stop); }
    clsBCSEvents& events();

    // ---- Transport (bcs_transport.cpp)
    // Sends one frame and waits for the reply the caller set up beforehand
    // (m_RispostaAttesa for command frames, or m_RispostaAttesa "" and
    // m_TipoRispostaBoot for bootloader frames). True when a good reply came.
    // NumDati_Attesi: reply bytes the bench waits for (other carriers ignore it).
    bool Invia_Ricevi(std::string_view frame, std::int16_t NumDati_Attesi);
    // Builds, packs and exchanges one bootloader command (fields after the
    // header, unencoded) whose reply is read as replyKind.
    bool exchangeBoot(std::initializer_list<std::uint8_t> fields, std::int16_t replyKind);
    bool exchangeOverBench(std::string_view frame, std::int16_t NumDati_Attesi);
    bool exchangeOverTunnel(std::string_view frame);
    bool exchangeOverSerial(std::string_view frame);
    void closeTunnel();
    // Receive parsers on the object's state.
    void Ricevi_Frame(std::string_view chunk);
    void Ricevi_Modbus(std::string_view chunk);
    // Notifications of the handed-over controls.
    void onDevicePortReceive();
    void onReplyTimerTick();

    // ---- Links (bcs_links.cpp)
    // Closes and reopens a port on COM number port (or devicePath) with
    // settings, output buffer 3000 and threshold 1, discarding pending input;
    // control errors are ignored. True when the port is open afterwards.
    static bool reopenPort(platform::SerialPortControl* port, std::int16_t comNumber, const std::string& devicePath,
                           std::string_view settings);

    clsBCSEvents* events_ = nullptr;
    std::int16_t m_Step_Timeout = 1;
    std::int16_t m_Protocollo_Start_Stop = 0;
    bool m_NoBeep = false;

    clsBCSRiavvio m_Riavvio;
    clsBCSMulti485 m_Multi485;
    clsBCSTunnelTCP m_TunnelTCPIP;
    clsBCSTunnelTCP m_TCPTest;
    clsBCSTunnelTCP m_UDPTest;

    devlink::ControlRefs controls_;
    devlink::TransportState transport_;
    devlink::ModbusListenState modbus_;
    devlink::IdentityState identity_;

    // ==== Device command layer and board serial number ====================
    // (definitions: devtest/bcs_commands.cpp, devlink/bcs_serial_number.cpp)
public:
    // Version query (command 0x0D) of the device of kind Dispositivo
    // (ENUM_DISPO) at Indirizzo. The outputs start as 0, "" and "00"; after a
    // good reply every field the reply carries is decoded on its own (a short
    // or unreadable field keeps its default). Kind DISPO_CENTRALE reads a
    // firmware text instead of version and date, checks the serial number with
    // elabora_serial_number (twenty "#" when that fails) and raises
    // BCSSerialNumber. True when the exchange got a reply.
    bool SkQuend_Versione_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo, std::int32_t& Msb,
                                      std::int32_t& Lsb, std::string& Versione_Firmware, std::string& Data_Firmware,
                                      std::string& Seriale, std::string& Versione_Grafica_Prevista,
                                      std::string& Versione_Grafica_Letta);
    bool SkQuend_Versione_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo = 0);
    // Restarts the application firmware of the device (command 0x02); the
    // link layer uses it to put a device into its bootloader. True when the
    // device acknowledged.
    bool SkQuend_Reset_Dispo(std::int32_t Dispositivo, std::int16_t Indi);

    // Reads the serial number from the bootloader: opens the bootloader link
    // at 38400 (restarting the device first when Riavvio.Enabled), changes to
    // speed index CambioVelocita, sends bootloader command 1 with TipoProg and
    // stores the serial number in NumeroDiSerie (twenty "#" when it does not
    // decode or with Multi485.Enabled). One retry of the whole procedure.
    // Leaves the link open unless chiudi_com. "" on success, else the message.
    std::string leggi_serial_number(std::int16_t TipoProg, std::int16_t CambioVelocita, std::string& NumeroDiSerie,
                                    bool chiudi_com);
    // Decodes a typed serial number (exactly 20 characters, counted in bytes)
    // and asks the host to name the model (DatabaseIntTipoScheda). "" when
    // valid and named; else "Lunghezza serial number non valida", "Verifica
    // serial number fallita[...]" or "Riferimento database serial number
    // '<serial>' non trovato".
    std::string elabora_serial_number(std::string& NumeroDiSerie);
    // Decodes the serial number held from the last bootloader read (or
    // elabora_serial_number); str receives its 20 raw characters. On a good
    // check fills Scheda_data_boot, Scheda_Numero_prog, Scheda_Modello and
    // returns verifica_seriali_boot(); else "Verifica serial number fallita".
    std::string verifica_serial_number(std::string& str);
    std::string verifica_serial_number();
    // Checks Scheda_Modello and Scheda_data_boot against the allowed-model
    // list: "" when the list is empty or an entry allows the board, else the
    // refusal with its "-R:" and "-W:" lines (also raised as CollaudoLogInfoAdd).
    std::string verifica_seriali_boot();
    // The allowed-model list, entries model + "," + first allowed boot date
    // (dd/mm/yyyy; an entry without a date allows every board of the model).
    // Empty (the default) allows everything.
    const std::vector<std::string>& ModelliAmmessi() const { return m_ModelliAmmessi; }
    void set_ModelliAmmessi(std::vector<std::string> entries) { m_ModelliAmmessi = std::move(entries); }

private:
    // Sends one command frame to the application firmware and waits for any
    // complete reply; Risposta gets the characters received. Frames are traced
    // ("Tx: ", "Rx: ") when forza_log or DEBUG_SERIALE is set. False when no
    // good reply came, or nothing was sent because the kind, address or code
    // does not fit in a byte or Num_Dati exceeds the data given.
    bool Comando_Dispositivo(std::int32_t Dispositivo, std::int16_t Indirizzo, std::int32_t Comando,
                             std::span<const std::uint8_t> Dati, std::int16_t Num_Dati, std::string& Risposta,
                             bool forza_log);
    // Stores the 20 character codes of a serial number in m_SerialeBytes.
    void storeSerialBytes(std::string_view serial);

    std::vector<std::string> m_ModelliAmmessi;
    // ==== end of device command layer and board serial number ==============

    // ==== Cloud account and registration ===================================
    // (definitions: cloud/bcs_cloud.cpp; the logic and its full contracts:
    // cloud/cloud_account.h, cloud/application_check.h, cloud/cloud_registration.h)
public:
    // Chooses the cloud account from Param_Cloud of the paths object given to
    // Inizializza: by "id" when find_id is not empty, else by the dominio and
    // Famiglia passed in; the last matching entry wins and a missing key reads
    // "". The other outputs start as PORTA "80", modeFtp "active", the rest "".
    // False when no entry matched (or no param_cloud.dat). Throws
    // cloud::CloudAccountError when a matching entry's "dominio", "porta",
    // "userlogin" or "passwordlogin" holds no text.
    bool Recupera_info_cloud(const std::string& find_id, std::string& dominio, std::string& Famiglia,
                             std::string& cliente, std::string& PORTA, std::string& userLogin,
                             std::string& passwordLogin, std::string& authkey, std::string& userFtp,
                             std::string& passwordFtp, std::string& dominioFtp, std::string& pathFtp,
                             std::string& modeFtp);
    // Registers the WiFi device of stringa (a registration record or "TEST")
    // on the cloud service: true when it is registered, found already
    // (dispositivo_gia_censito) or generated now; otherwise errore says why.
    bool SkQuendCollaudo_WiFi_Censimento(const std::string& stringa, std::string& dominio_censimento,
                                         bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                         std::string& errore);
    // Deletes the device's registration; true when the service answered 200.
    bool SkQuendCollaudo_WiFi_Censimento_DELETE(const std::string& stringa, std::string& dominio_censimento,
                                                bool& dispositivo_gia_censito, bool& dispositivo_attivo,
                                                std::string& errore);
    // The question whether to register after a failed application check goes
    // to the box given with setMessageBox; without one the answer is No, as a
    // host without a user must.
    // The request object, FTP client and settings the cloud operations keep
    // (HTTP settings, the TEST record's base address); created on first use.
    cloud::CloudSession& cloudSession();

private:
    bool Verifica_ApplicationID_Ftp(const std::string& dominioFtp, const std::string& userFtp,
                                    const std::string& passwordFtp, const std::string& pathFtp,
                                    const std::string& modeFtp, const std::string& applicationId,
                                    std::string& errore);
    static void Adegua_Url_Porta(std::uint16_t port, std::string& URL);
    static void Decodifica_ResourceId(const std::string& resourceId, std::string& data, std::string& numero1,
                                      std::string& numero2);
    // Param_Cloud of the shared paths object; nullptr when there is none.
    const JsonDictionary* paramCloud() const;

    // objHttp and mFTP with their settings (shared_ptr: the type stays incomplete here).
    std::shared_ptr<cloud::CloudSession> m_cloud;
    // ==== end of cloud account and registration ============================
};

} // namespace tessaro
