/*
 * Checks the text PortError::describe builds: the device path, the system's reason and, for some
 * kinds, a hint in parentheses. A real file is created in a temporary folder so the permission
 * hint can be compared with the group that actually owns it, read back through stat and getgrgid.
 * A path that does not exist is expected to fall back to the dialout group.
 */
#include "platform/port_error.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>

using tessaro::platform::PortError;

namespace {

TEST(PortError, SecondLineNamesTheDeviceTheReasonAndWhatToDo) {
    testkit::TempDir dir;
    const std::string device = dir.write("ttyUSB9", "").string();
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    const group* g = ::getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    const std::string owner = g->gr_name;

    EXPECT_EQ(PortError{}.describe(), "");
    EXPECT_FALSE(PortError{});
    EXPECT_EQ((PortError{PortError::Kind::PermissionDenied, device, "Permission denied"}.describe()),
              device + ": Permission denied (add your user to group " + owner +
                  ", which owns the device, then log in again)");
    EXPECT_EQ((PortError{PortError::Kind::PermissionDenied, "/dev/gone", "Permission denied"}.describe()),
              "/dev/gone: Permission denied (add your user to group dialout, which owns the device, then log in again)");
    // NoSuchDevice gets no hint, only the path and the reason.
    EXPECT_EQ((PortError{PortError::Kind::NoSuchDevice, "/dev/ttyUSB0", "No such file or directory"}.describe()),
              "/dev/ttyUSB0: No such file or directory");
    EXPECT_EQ((PortError{PortError::Kind::Unplugged, "/dev/ttyUSB0", "Input/output error"}.describe()),
              "/dev/ttyUSB0: Input/output error (the adapter was disconnected or failed)");
}

} // namespace
