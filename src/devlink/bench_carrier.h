#pragma once
// What the device link needs of the test bench when the bench carries the
// device's serial line (clsBCS::BancoTest set). The bench class implements
// it; the link layer never sees more of the bench than this.

#include <cstdint>
#include <string>

namespace tessaro::devlink {

class BenchCarrier {
public:
    virtual ~BenchCarrier() = default;

    // Opens the bench port: "" on success, else the bench's message.
    virtual std::string ApriPorta() = 0;
    // Closes the bench port.
    virtual void ChiudiPorta() = 0;
    // Whether the bench port is open.
    virtual bool PortOpen() = 0;
    // Sets the line to the device (baud, 8 or 9 bits, receive stop rule, the
    // frame-marker set and boot mode for its end-of-frame marker). True when
    // the bench acknowledged.
    virtual bool ImpostaUsartEUT(std::int32_t Baud, bool Is9Bit, std::int32_t NumWordStopRX, std::int32_t MaskStop,
                                 std::int16_t vNewProtocollo_Start_Stop, bool vNewBoot_mode) = 0;
    // Switches the device's power. True when the bench acknowledged.
    virtual bool SetPowerEUT(bool Accendi) = 0;
    // Relays StrTx to the device and returns its reply in StrRx (NumDati
    // bytes); Timeout in 10 ms ticks; NumDati_Attesi bytes are awaited (0 =
    // any). True when a reply good for the bench came.
    virtual bool SendUsartTxRx(const std::string& StrTx, std::string& StrRx, std::int32_t Timeout,
                               std::int32_t& NumDati, std::int16_t NumDati_Attesi) = 0;
};

} // namespace tessaro::devlink
