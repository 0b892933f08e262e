// The firmware image as part of clsBCS: the loaders raise the object's events,
// fill the one set of image fields the transport reads, and show their boxes
// through the host's message box under the title given to Inizializza.

#include "devlink/bcs_internals.h"
#include "devlink/clsBCS.h"
#include "devlink/frames.h"
#include "fake_link_fixture.h"
#include "image/intel_hex.h"
#include "platform/recording_message_box.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <functional>

namespace dl = tessaro::devlink;
using Internals = dl::BcsInternals;
using namespace std::literals;

namespace {

// The sink records each progress update as (maximum, value) and each address-range update as
// (from, to).
struct RecordingSink : tessaro::clsBCSEvents {
    std::vector<std::pair<int, int>> bars;
    std::vector<std::pair<std::string, std::string>> ranges;
    void AggiornaBarraFileload(std::int32_t& m, std::int32_t& v) override { bars.emplace_back(m, v); }
    void AggiornaHexFromTo(const std::string& f, const std::string& t) override { ranges.emplace_back(f, t); }
};

// hexLine builds one Intel HEX data record (type 0) at a 16-bit address; kEnd is the end-of-file
// record.
std::string hexLine(unsigned address, std::string_view data) {
    return tessaro::image::formatHexRecord(0, static_cast<std::uint16_t>(address), data);
}
const std::string kEnd = ":00000001FF\r\n";

class BcsImage : public FakeLinkTest {
protected:
    // FakeLinkTest provides bcs and the scripted port; every test starts with COM port 4 and with
    // this sink and message box attached.
    void SetUp() override {
        FakeLinkTest::SetUp();
        bcs.Porta_Com = 4;
        bcs.setEvents(&sink);
        bcs.setMessageBox(&box);
    }

    // One page write answered with status; true when the reply was good.
    bool writePage(std::uint8_t status) {
        const std::vector<std::uint8_t> page{dl::kBootCmdWritePage, 0, 0, 0xAA};
        const std::vector<std::uint8_t> reply{dl::kBootCmdWritePage, status};
        // The framed write-page command is what the port must receive, and the reply carries the
        // given status; exchangeBoot must then accept it as a page reply.
        port.expect(dl::Impacchetta_Boot(dl::bootPlainFrame(page), dl::kMarkersProtocol0),
                    {dl::bootReplyFrame(reply, dl::kMarkersProtocol0)});
        return Internals::exchangeBoot(bcs, {dl::kBootCmdWritePage, 0, 0, 0xAA}, dl::kBootReplyPage);
    }

    testkit::TempDir dir;
    RecordingSink sink;
    tessaro::platform::RecordingMessageBox box;
};

TEST_F(BcsImage, HexLoadRaisesTheObjectsEvents) {
    const auto file = dir.write("fw.hex", hexLine(0x100, "\x01\x02"sv) + kEnd);
    ASSERT_TRUE(bcs.hex_decodifica(file.string()));
    // Two bytes at 0x100 make dimens_file 0x102, one past the last address (0x101). The length is
    // 2, written as eight hex digits.
    EXPECT_EQ(bcs.dimens_file, 0x102);
    EXPECT_EQ(bcs.len_cod_bcs_hex_string, "00000002");
    EXPECT_EQ(bcs.checksum_cod_bcs, 2 + 3);
    // The first range event resets the range to "0".."0"; the second gives the first and last byte
    // addresses.
    EXPECT_EQ(sink.ranges, (std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"0x00000100", "0x00000101"}}));
    ASSERT_GE(sink.bars.size(), 2U);
    // The progress bar starts and ends at maximum 100, value 0.
    EXPECT_EQ(sink.bars.front(), std::make_pair(100, 0));
    EXPECT_EQ(sink.bars.back(), std::make_pair(100, 0));
    EXPECT_TRUE(box.shown().empty());

    bcs.setEvents(nullptr);
    sink.ranges.clear();
    ASSERT_TRUE(bcs.hex_decodifica(file.string()));
    // Once the sink is cleared with setEvents(nullptr), the loader raises no range events.
    EXPECT_TRUE(sink.ranges.empty()) << "a cleared sink hears nothing from the image loaders either";
}

TEST_F(BcsImage, TransportClearsTheFlashSumTheLoadersSet) {
    ASSERT_TRUE(bcs.hex_decodifica(dir.write("prog_07.hex", hexLine(0, "\x01\x02\x03\x04"sv) + kEnd).string()));
    ASSERT_TRUE(bcs.hex_genera_bcs("PIC18F", "Scheda", "1.2", "05/12/2019", "nota"));
    // hex_genera_bcs writes a .bcs file with the same base name, next to the hex file loaded
    // above.
    const std::string bcsFile = (dir / "prog_07.bcs").string();
    ASSERT_EQ(bcs.In_Link_ON("38400,n,8,1", true), "");

    struct Case {
        const char* what;
        std::function<void()> load;
        std::string micro;
    } cases[] = {
        {"BCS", [&] { ASSERT_TRUE(bcs.importa_prg(bcsFile)); }, "PIC18F"},
        {"binary", [&] { bcs.importa_bin(dir.write("fw.bin", "\x05\x06"sv).string(), ""); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.load();
        // The micro type comes from the BCS file's header; a binary image carries none.
        EXPECT_EQ(bcs.TipoMicro(), c.micro);
        EXPECT_NE(bcs.check_flash, 0);
        const auto loaded = bcs.check_flash;
        EXPECT_TRUE(writePage(1));
        // A status-1 reply leaves the checksum the loader set.
        EXPECT_EQ(bcs.check_flash, loaded);
        EXPECT_TRUE(writePage(2));
        EXPECT_EQ(bcs.check_flash, 0) << "the flash sum the loader set is the one a status-2 reply restarts";
    }
    EXPECT_EQ(port.verify(), "");

    // Here TipoMicro returns the text between the first tab and the newline of file_decrypt.
    bcs.file_decrypt = "07\tdsPIC33\nrest";
    EXPECT_EQ(bcs.TipoMicro(), "dsPIC33");
}

TEST_F(BcsImage, DamagedFileBoxCarriesTheProcessWideTitle) {
    // The title given here must also appear on the box shown by another object below.
    bcs.Inizializza(nullptr, "/opt/app", "Vespiro", true);
    const auto file = dir.write("bad.hex", ":0100000055AB\r\n" + kEnd);
    EXPECT_FALSE(bcs.hex_decodifica(file.string()));
    // A failed load leaves dimens_file at zero.
    EXPECT_EQ(bcs.dimens_file, 0);

    tessaro::clsBCS other; // never given Inizializza: the title is the process's
    other.setMessageBox(&box);
    EXPECT_FALSE(other.hex_decodifica(file.string()));

    ASSERT_EQ(box.shown().size(), 2U);
    for (const auto& shown : box.shown()) {
        EXPECT_EQ(shown.text, "File Danneggiato!\r\n" + file.string() + "\r\n");
        EXPECT_EQ(shown.title, "Vespiro");
        EXPECT_EQ(shown.icon, tessaro::platform::MessageIcon::Error);
    }
    // A failed load still ends by resetting the range to "0".."0".
    EXPECT_EQ(sink.ranges.back(), std::make_pair(std::string("0"), std::string("0")));
}

} // namespace
