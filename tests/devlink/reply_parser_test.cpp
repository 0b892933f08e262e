// The receive parsers on chunks as a serial line may deliver them.

#include "devlink/frames.h"
#include "devlink/reply_parser.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace dl = tessaro::devlink;
using testkit::fromHex;

namespace {

constexpr auto kP0 = dl::kMarkersProtocol0;

// A serial-number reply: the programming command byte followed by one byte per character.
std::vector<std::uint8_t> serialReplyFields(std::string_view serial) {
    std::vector<std::uint8_t> fields{dl::kBootCmdProgramming};
    for (char c : serial) fields.push_back(static_cast<std::uint8_t>(c));
    return fields;
}

std::string statusReply(std::uint8_t command, std::uint8_t status, const dl::FrameMarkers& m = kP0) {
    const std::vector<std::uint8_t> fields{command, status};
    return dl::bootReplyFrame(fields, m);
}

// Keeps the transport state across chunks, along with the effect returned for the last chunk fed.
struct Parser {
    dl::TransportState state;
    dl::BootReplyEffect last;
    void feed(std::initializer_list<std::string_view> chunks, const dl::FrameMarkers& m = kP0) {
        for (auto c : chunks) last = dl::Ricevi_Frame(state, m, c);
    }
};

TEST(CommandReplies, ChunksBetweenMarkersMakeOneReply) {
    Parser p;
    // "?" accepts any complete reply instead of one exact frame.
    p.state.m_RispostaAttesa = "?";
    // The reply is split over three chunks and completes only when the stop marker arrives.
    p.feed({"\x02" "E", "L0100", "2a\x05"});
    EXPECT_TRUE(p.state.m_RispostaOK);
    EXPECT_EQ(p.state.m_RispostaRx, "\x02" "EL01002a\x05");
}

TEST(CommandReplies, StartMarkerDiscardsWhatCameBefore) {
    Parser p;
    p.state.m_RispostaAttesa = "?";
    // The second start marker drops the partial frame before it, so only the second frame is kept.
    p.feed({"\x02" "EL01", "\x02" "EL0200", "ff\x05"});
    EXPECT_TRUE(p.state.m_RispostaOK);
    EXPECT_EQ(p.state.m_RispostaRx, "\x02" "EL0200ff\x05");
}

TEST(CommandReplies, AnyReplyOrExactlyTheExpectedOne) {
    const std::string reply = "\x02" "EL0100aa\x05";
    struct Case {
        std::string expected;
        bool ok;
    };
    for (const auto& c : {Case{"?", true}, Case{reply, true}, Case{"\x02" "EL0100ab\x05", false}}) {
        Parser p;
        p.state.m_RispostaAttesa = c.expected;
        p.feed({reply});
        EXPECT_EQ(p.state.m_RispostaOK, c.ok) << c.expected;
        // The received frame is stored even when it does not match the expected one.
        EXPECT_EQ(p.state.m_RispostaRx, reply);
    }
}

TEST(CommandReplies, NothingCompletesWithoutTheStopMarkerAtTheEnd) {
    Parser p;
    p.state.m_RispostaAttesa = "?";
    // A stop marker inside the buffer does not end the frame; it must be the last byte. The empty
    // chunk changes nothing.
    p.feed({"\x02" "EL\x05" "01", "", "00"});
    EXPECT_FALSE(p.state.m_RispostaOK);
    EXPECT_EQ(p.state.m_BufferRx, "\x02" "EL\x05" "0100");
}

TEST(BootReplies, SerialNumberReplyFillsTheTwentyBytes) {
    const std::string serial = "12345678901234567890";
    const std::string wire = dl::bootReplyFrame(serialReplyFields(serial), kP0);
    Parser p;
    // The checksum is checked on the whole frame, put together from chunks of 5 bytes, 20 bytes
    // and the rest.
    p.feed({wire.substr(0, 5), wire.substr(5, 20), wire.substr(25)});
    ASSERT_TRUE(p.state.m_RispostaOK);
    ASSERT_TRUE(p.last.serialBytes);
    for (int i = 0; i < 20; ++i) EXPECT_EQ((*p.last.serialBytes)[static_cast<std::size_t>(i)], serial[static_cast<std::size_t>(i)]) << i;
}

TEST(BootReplies, ChecksumFailureIsIgnored) {
    std::string wire = dl::bootReplyFrame(serialReplyFields("12345678901234567890"), kP0);
    // One packed byte inside the frame has its low bit flipped, so the checksum no longer holds.
    wire[7] = static_cast<char>(wire[7] ^ 0x01);
    Parser p;
    p.feed({wire});
    EXPECT_FALSE(p.state.m_RispostaOK);
    // A rejected frame gives no serial bytes, so nothing would be stored.
    EXPECT_FALSE(p.last.serialBytes);
}

// A reply that passes its checksum but ends before what its kind reads.
TEST(BootReplies, ShortRepliesAreNotGood) {
    struct Case {
        std::int16_t kind;
        std::vector<std::uint8_t> fields;
    };
    std::vector<std::uint8_t> nineteen = serialReplyFields("1234567890123456789");
    // Every case has a valid checksum but stops short: 19 serial characters or none, a page or ack
    // reply with only its command byte, or no fields at all.
    const Case cases[] = {{dl::kBootReplySerial, nineteen},
                          {dl::kBootReplySerial, {}},
                          {dl::kBootReplyPage, {dl::kBootCmdWritePage}},
                          {dl::kBootReplyAck, {dl::kBootCmdSpeed}},
                          {dl::kBootReplyAck, {}}};
    for (const auto& c : cases) {
        Parser p;
        p.state.m_TipoRispostaBoot = c.kind;
        p.feed({dl::bootReplyFrame(c.fields, kP0)});
        EXPECT_FALSE(p.state.m_RispostaOK) << "kind " << c.kind << ", " << c.fields.size() << " fields";
    }
    // Too short even for a checksum.
    for (std::string_view tiny : {"\x80\x81", "\x81"}) {
        Parser p;
        // Text and ack kinds both reject frames too short to hold a checksum; the second case
        // lacks even its start marker.
        p.state.m_TipoRispostaBoot = dl::kBootReplyText;
        p.feed({tiny});
        EXPECT_FALSE(p.state.m_RispostaOK);
        p.state.m_TipoRispostaBoot = dl::kBootReplyAck;
        p.feed({tiny});
        EXPECT_FALSE(p.state.m_RispostaOK);
    }
}

TEST(BootReplies, StatusRulesOfPageAndAckKinds) {
    struct Case {
        std::int16_t kind;
        std::uint8_t status;
        bool good;
        bool resetsSum;
    };
    // Page replies accept status 1 and 2, and only 2 asks for the flash sum to be reset; ack
    // replies accept only status 1.
    const Case cases[] = {{dl::kBootReplyPage, 1, true, false}, {dl::kBootReplyPage, 2, true, true},
                          {dl::kBootReplyPage, 0, false, false}, {dl::kBootReplyPage, 3, false, false},
                          {dl::kBootReplyAck, 1, true, false},   {dl::kBootReplyAck, 2, false, false},
                          {dl::kBootReplyAck, 0, false, false}};
    for (const auto& c : cases) {
        Parser p;
        p.state.m_TipoRispostaBoot = c.kind;
        p.feed({statusReply(dl::kBootCmdWritePage, c.status)});
        EXPECT_EQ(p.state.m_RispostaOK, c.good) << "kind " << c.kind << " status " << int(c.status);
        EXPECT_EQ(p.last.resetFlashSum, c.resetsSum) << "kind " << c.kind << " status " << int(c.status);
    }
}

TEST(BootReplies, SecondMarkerSetIsVerifiedWithItsOwnStartMarker) {
    const auto p1 = dl::kMarkersProtocol1;
    const std::string wire = statusReply(dl::kBootCmdSpeed, 1, p1);
    ASSERT_EQ(static_cast<std::uint8_t>(wire.front()), 0x82);
    ASSERT_EQ(static_cast<std::uint8_t>(wire.back()), 0x83);
    Parser p;
    p.state.m_TipoRispostaBoot = dl::kBootReplyAck;
    p.feed({wire}, p1);
    // Read with its own set, 0x82 is the start counted in the sum, so the reply passes.
    EXPECT_TRUE(p.state.m_RispostaOK);

    Parser wrongSet; // the same bytes read with the first set: no markers recognised
    wrongSet.state.m_TipoRispostaBoot = dl::kBootReplyAck;
    wrongSet.feed({wire});
    EXPECT_FALSE(wrongSet.state.m_RispostaOK);
}

TEST(BootReplies, TextOkWholeOrSplit) {
    struct Case {
        std::vector<std::string> chunks;
        bool good;
    };
    // A text reply is good only when OK stands right before the stop marker.
    const Case cases[] = {
        {{"\x80OK\x81"}, true},                // whole chunk
        {{"xOK\x81"}, true},                   // whole chunk without its start marker: chunk rule
        {{"\x80O", "K\x81"}, true},            // split reply: read on what was received
        {{"\x80", "OK", "\x81"}, true},
        {{"\x80NO\x81"}, false},
        {{"\x80O", "X\x81"}, false},
        {{"\x80OK"}, false},                   // no stop marker yet
    };
    for (const auto& c : cases) {
        Parser p;
        p.state.m_TipoRispostaBoot = dl::kBootReplyText;
        // Chunks are fed one call at a time, so a split reply is judged on everything received so
        // far.
        for (const auto& chunk : c.chunks) p.last = dl::Ricevi_Frame(p.state, kP0, chunk);
        EXPECT_EQ(p.state.m_RispostaOK, c.good) << testing::PrintToString(c.chunks);
    }
}

struct Modbus {
    dl::TransportState state;
    dl::ModbusListenState modbus;
    // Modbus listening shares the transport state with the frame parser and keeps its own
    // frame-search state.
    void feed(std::string_view chunk) { dl::Ricevi_Modbus(state, modbus, chunk); }
};

TEST(ModbusListening, FindsTheWriteRegisterFrameAndPreparesTheAnswer) {
    const std::string frame = dl::modbusWriteRegisterFrame(1, 0, 0);
    ASSERT_TRUE(testkit::sameBytes(frame.substr(0, 6), fromHex("01 06 00 00 00 00")));
    Modbus m;
    // Once the function byte is in the buffer, the frame bounds are known: start 1 and end 8 for
    // an eight-byte frame at the head of the buffer.
    m.feed(frame.substr(0, 3)); // the function byte locates the frame ...
    EXPECT_EQ(m.modbus.m_InizioFrame, 1);
    EXPECT_EQ(m.modbus.m_FineFrame, 8);
    m.feed(frame.substr(3));    // ... and it is checked once it is all there
    // Once all eight bytes are in and the CRC holds, the address is stored and the answer frame
    // for it is built.
    EXPECT_EQ(m.modbus.m_IndirizzoModbus, 1);
    EXPECT_TRUE(testkit::sameBytes(m.modbus.m_RispostaModbus.substr(0, 6), fromHex("01 06 00 00 AA 00")));
    EXPECT_TRUE(testkit::sameBytes(m.modbus.m_RispostaModbus, dl::modbusWriteRegisterAnswer(1)));
}

TEST(ModbusListening, NoiseBeforeTheFrameAndBadCrcs) {
    const std::string good = dl::modbusWriteRegisterFrame(0x11, 0x0100, 0x0203);
    std::string bad = good;
    bad[7] = static_cast<char>(bad[7] ^ 0xFF);

    Modbus m; // noise whose 0x06 fails the CRC: the search moves on, then gives up
    // The 0x06 in this noise is taken as a possible function byte, but the CRC over those bytes
    // fails, so no address is recorded.
    m.feed(fromHex("33 06 99"));
    m.feed(fromHex("01 02 03 04 05 06 07"));
    EXPECT_EQ(m.modbus.m_IndirizzoModbus, 0);
    m.feed(fromHex("08 09"));
    EXPECT_EQ(m.modbus.m_IndirizzoModbus, 0);

    Modbus b;
    // The frame with its last CRC byte damaged is fed in two chunks and rejected.
    b.feed(bad.substr(0, 2));
    b.feed(bad.substr(2));
    EXPECT_EQ(b.modbus.m_IndirizzoModbus, 0);
    EXPECT_EQ(b.modbus.m_InizioFrame, 0) << "no further 0x06: buffer cleared";
    EXPECT_EQ(b.state.m_BufferRx, "");
    // The good frame parses afterwards, so the rejected one left no state behind.
    b.feed(good.substr(0, 2));
    b.feed(good.substr(2));
    EXPECT_EQ(b.modbus.m_IndirizzoModbus, 0x11);

    Modbus junk; // arbitrary bytes never read outside the buffer
    // Many single-byte chunks, every third one 0x06, must never make the search read past the
    // buffer; reaching SUCCEED is the check.
    for (int i = 0; i < 64; ++i) junk.feed(std::string(1, static_cast<char>(i % 3 == 0 ? 0x06 : i)));
    SUCCEED();
}

TEST(ModbusListening, ExpectedReplyOfExactLength) {
    Modbus m;
    // Unlike in the frame parser, "?" here does not accept abc.
    m.state.m_RispostaAttesa = "?";
    m.feed("abc");
    EXPECT_FALSE(m.state.m_RispostaOK);
    // The buffer is cleared by hand so the next expected reply starts from an empty buffer.
    m.state.m_BufferRx.clear();
    m.state.m_RispostaAttesa = "xyz";
    m.feed("xy");
    EXPECT_FALSE(m.state.m_RispostaOK);
    // The reply completes only when the buffer holds exactly the expected text, at its full
    // length.
    m.feed("z");
    EXPECT_TRUE(m.state.m_RispostaOK);
    EXPECT_EQ(m.state.m_RispostaRx, "xyz");
}

} // namespace
