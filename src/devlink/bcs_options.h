#pragma once
// The three option objects of clsBCS: restart before bootloader work,
// multi-drop RS-485 timing, and a TCP tunnel or echo-test endpoint. All fields
// are public and read/write; the object creates one of each (three tunnel
// objects) and owns them.

#include <cstdint>
#include <string>

namespace tessaro {

// Software restart of the device before bootloader work.
class clsBCSRiavvio {
public:
    bool Enabled = false;
    std::int16_t Famiglia = 0;   // device family, mapped by Dispositivo
    std::int16_t Indirizzo = 1;  // bus address of the device to restart
    std::int16_t Tempo = 3;      // seconds to wait after the restart

    // Sets all four; a Tempo below 3 becomes 3.
    void Inizializza(bool new_Enabled, std::int16_t new_Famiglia, std::int16_t new_Indirizzo, std::int16_t new_Tempo);

    // The device kind (ENUM_DISPO value) the reset command addresses for a
    // family: 1 -> 83, 2 -> 71, 3 -> 76, 4 -> 66, 5 -> 77; 0 for any other
    // family (no restart possible).
    std::int32_t Dispositivo(std::int16_t valore_Famiglia) const;
};

// Multi-drop RS-485: while Enabled no reply is awaited; every exchange lasts
// a fixed time instead.
class clsBCSMulti485 {
public:
    bool Enabled = false;
    float Timeout_Invio1 = 100;  // page-write time-out (ticks) for program images
    float Timeout_Invio2 = 500;  // page-write time-out (ticks) for raw page images
    float Timeout_Finale = 5;    // seconds to wait after the restart

    // Sets all four.
    void Inizializza(bool new_Enabled, float new_Timeout_Invio1, float new_Timeout_Invio2, float new_Timeout_Finale);
};

// A TCP tunnel to a serial gateway, or the endpoint of a TCP/UDP echo test.
class clsBCSTunnelTCP {
public:
    std::int64_t TickCount = 0;  // millisecond tick (platform::tickMs) of the last close of the socket
    bool Enabled = false;
    std::string Comando;         // text sent before every tunnelled frame (echo tests: the text sent)
    std::string IP;              // remote host
    std::int32_t PORTA = 0;      // remote port (UDP echo test: also the local port)
    std::string Risposta;        // echo tests: expected answer, then what arrived
};

} // namespace tessaro
