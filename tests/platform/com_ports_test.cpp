/*
 * Checks how port names become serial device paths. parseComNumber accepts a number from 1 to 255,
 * bare or after COM in any case, and rejects spaces and trailing text. comDevicePath maps port n
 * to /dev/ttyUSB(n-1) unless TESSARO_COMn names a device, and resolvePortArgument passes device
 * paths through unchanged.
 */
#include "platform/com_ports.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform = tessaro::platform;

namespace {

TEST(ComPorts, NumbersFromPeople) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {{"5", 5},         {"COM5", 5},       {"com12", 12},    {"Com1", 1},     {"255", 255},
                 {"0", {}},        {"COM0", {}},      {"256", {}},      {"COM", {}},     {"", {}},
                 {"COM-1", {}},    {"5a", {}},        {"/dev/ttyUSB0", {}}, {" 5", {}}};
    for (const auto& c : cases) EXPECT_EQ(platform::parseComNumber(c.text), c.expected) << '"' << c.text << '"';
}

class ComOverride : public ::testing::Test {
protected:
    // Clears the variable after each test, so a failure midway cannot leak the override into other
    // tests.
    void TearDown() override { ::unsetenv("TESSARO_COM7"); }
};

TEST_F(ComOverride, EnvironmentFirstThenTheDefault) {
    ::unsetenv("TESSARO_COM7");
    EXPECT_EQ(platform::comDevicePath(7), "/dev/ttyUSB6");
    EXPECT_EQ(platform::comDeviceSource(7), "default");
    EXPECT_EQ(platform::comDevicePath(1), "/dev/ttyUSB0");
    // Port 0 has no default device and gives an empty path.
    EXPECT_EQ(platform::comDevicePath(0), "");

    ::setenv("TESSARO_COM7", "/dev/serial/by-id/usb-Example_RS485_A10K1234-if00-port0", 1);
    EXPECT_EQ(platform::comDevicePath(7), "/dev/serial/by-id/usb-Example_RS485_A10K1234-if00-port0");
    EXPECT_EQ(platform::comDeviceSource(7), "TESSARO_COM7");
    EXPECT_EQ(platform::resolvePortArgument("COM7"), platform::comDevicePath(7));
    EXPECT_EQ(platform::resolvePortArgument("7"), platform::comDevicePath(7));
    EXPECT_EQ(platform::resolvePortArgument("/dev/ttyACM0"), "/dev/ttyACM0");

    ::setenv("TESSARO_COM7", "", 1); // empty means not set
    EXPECT_EQ(platform::comDevicePath(7), "/dev/ttyUSB6");
}

} // namespace
