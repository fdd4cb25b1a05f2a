#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <limits>

namespace {

using platform::device::Device;

TEST(Device, MachineIsUnameMachine) {
    utsname info{};
    ASSERT_EQ(uname(&info), 0);
    EXPECT_EQ(Device::current().sysInfoByName("hw.machine"), info.machine);
    EXPECT_EQ(Device::current().sysInfoByName("hw.nothing"), "");
}

TEST(Device, LinkAddressesOfInterfaces) {
    Device& device = Device::current();
    // The loopback has no 6-byte address worth having, an unknown name none.
    EXPECT_EQ(device.hardwareAddress("no-such-if0"), std::nullopt);
    std::string primary = device.primaryInterfaceName();
    EXPECT_NE(primary, "lo");
    if (!primary.empty()) {
        EXPECT_TRUE(device.hardwareAddress(primary).has_value());
    }
}

TEST(Device, HardwareFiguresComeFromProc) {
    Device& device = Device::current();
    auto total = device.sysInfo(platform::device::kHwPhysMem);
    ASSERT_TRUE(total.has_value());
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    meminfo >> key >> kb;
    ASSERT_EQ(key, "MemTotal:");
    // More than 4 GiB reads as the 32-bit maximum, never as a small remainder.
    EXPECT_EQ(*total, std::min<std::uint64_t>(kb * 1024, std::numeric_limits<std::uint32_t>::max()));
    EXPECT_EQ(device.sysInfo(platform::device::kHwBusFreq), std::nullopt);
}

}  // namespace
