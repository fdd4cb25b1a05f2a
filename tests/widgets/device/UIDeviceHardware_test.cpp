/*
 * Checks the device queries, mostly against a fake device whose answers each test sets, and
 * otherwise against the machine running the tests. The Hardware functions take the device as a
 * parameter, which lets the fake replace the real one. Its machine string and screen width lead to
 * the platform type, its interfaces to the MAC address. On the real machine the figures are
 * unknown beforehand, so those tests assert relations between them.
 */
#include "widgets/device/UIDeviceHardware.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A device that answers with the given machine string and interfaces.
class FakeDevice : public UIDevice {
public:
    std::string machine;
    std::map<std::string, platform::device::HardwareAddress> interfaces;
    std::string primary;

    std::string sysInfoByName(std::string_view name) const override {
        // Any name but hw.machine gets an empty string, so a query under another name cannot pass
        // by accident.
        return name == "hw.machine" ? machine : std::string();
    }
    std::optional<platform::device::HardwareAddress> hardwareAddress(std::string_view name) const override {
        // The map is keyed by std::string and its default ordering has no lookup by string_view,
        // hence the copy.
        auto found = interfaces.find(std::string(name));
        if (found == interfaces.end())
            return std::nullopt;
        return found->second;
    }
    std::string primaryInterfaceName() const override { return primary; }
};

struct MachineCase {
    char const* machine;
    float screenWidth;
    int type;
};

TEST(UIDeviceHardware, PlatformTypeFollowsTheMachineString) {
    // iPhone1,3 and iPhone5,1 share 18, the type for iPhones without an entry of their own. For
    // i386, x86_64 and i686 the width decides: 320 gives 2, while 768 and 1024 give 3. The aarch64
    // and empty strings give 0.
    MachineCase const cases[] = {
        {"iPhone1,1", 320, 4},   {"iPhone1,2", 320, 5},  {"iPhone1,3", 320, 18},
        {"iPhone2,1", 320, 6},   {"iPhone3,3", 320, 7},  {"iPhone4,1", 320, 8},
        {"iPhone5,1", 320, 18},  {"iPod3,1", 320, 11},   {"iPod5,1", 320, 19},
        {"iPod10,1", 320, 9},    {"iPad2,5", 768, 14},   {"iPad4,1", 768, 20},
        {"AppleTV2,1", 320, 16}, {"AppleTV3,1", 320, 0}, {"iFPGA", 320, 21},
        {"i386", 320, 2},        {"x86_64", 320, 2},     {"x86_64", 768, 3},
        {"i686", 1024, 3},       {"aarch64", 320, 0},    {"", 320, 0},
    };
    for (auto const& c : cases) {
        FakeDevice device;
        device.machine = c.machine;
        device.setMainScreenWidth(c.screenWidth);
        EXPECT_EQ(Hardware::getPlatformType(device), c.type) << c.machine << " at " << c.screenWidth;
    }
}

TEST(UIDeviceHardware, PlatformStringsCoverEveryType) {
    FakeDevice device;
    device.machine = "iPhone1,1";
    EXPECT_EQ(Hardware::getPlatformString(device), "iPhone 1G");
    // The same device object is used again with a new string, so the answer has to be worked out
    // on each call and not remembered.
    device.machine = "iPhone1,3";
    EXPECT_EQ(Hardware::getPlatformString(device), "Unknown iPhone device");
    device.machine = "iFPGA";
    EXPECT_EQ(Hardware::getPlatformString(device), "IFPGA device");
    EXPECT_STREQ(gcPlatformStrings[1], "Simulator");
    EXPECT_STREQ(gcPlatformStrings[17], "Unknown Apple TV");
    // An array element without an initialiser would be null, so this catches a table with fewer
    // names than its size.
    for (char const* name : gcPlatformStrings)
        EXPECT_NE(name, nullptr);
}

TEST(UIDeviceHardware, ThisDesktopIsClassifiedByItsMachineString) {
    auto& device = UIDevice::current();
    std::string machine = Hardware::getPlatform(device);
    ASSERT_FALSE(machine.empty());
    int type = Hardware::getPlatformType(device);
    // The right number depends on the machine, so the device query is compared with the function
    // that takes the string and width directly.
    EXPECT_EQ(type, Hardware::PlatformTypeForMachine(machine, device.mainScreenWidth()));
    // A desktop is never one of the old handsets that get the gentle kill-EQ slope.
    for (int gentle : {4, 5, 6, 9, 10, 11})
        EXPECT_NE(type, gentle);
}

TEST(UIDeviceHardware, MacAddressIsSixUpperCaseHexBytes) {
    FakeDevice device;
    // 0x0a and 0x00 check the padding to two digits, 0xfc and 0xbe the upper case.
    device.interfaces["eth0"] = {0x02, 0xfc, 0x0a, 0x00, 0xbe, 0x01};
    device.primary = "eth0";
    EXPECT_EQ(Hardware::getMacAddress(device), "02:FC:0A:00:BE:01");

    // The primary name is still eth0, yet en0 is the one reported: it takes precedence when
    // present.
    device.interfaces["en0"] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(Hardware::getMacAddress(device), "00:01:02:03:04:05");
}

TEST(UIDeviceHardware, NoMainInterfaceGivesNoMacAddress) {
    FakeDevice device;
    EXPECT_EQ(Hardware::getMacAddress(device), std::nullopt);
    device.primary = "gone0";  // listed as main, but without a link address
    EXPECT_EQ(Hardware::getMacAddress(device), std::nullopt);
}

TEST(UIDeviceHardware, SystemFiguresOfThisMachine) {
    auto& device = UIDevice::current();
    EXPECT_GT(Hardware::getTotalMemory(device), 0u);
    EXPECT_LE(Hardware::getUserMemory(device), Hardware::getTotalMemory(device));
    auto total = Hardware::getTotalDiskSpace(device);
    auto free = Hardware::getFreeDiskSpace(device);
    // This must be an ASSERT, because both optionals are dereferenced next.
    ASSERT_TRUE(total && free);
    EXPECT_LE(*free, *total);
    // An unknown number gives 0 and an unknown name an empty string, not an error.
    EXPECT_EQ(Hardware::getSysInfo(device, 9999), 0u);
    EXPECT_EQ(Hardware::getSysInfoByName(device, "no.such.item"), "");
}

struct OrientationCase {
    int device;
    int statusBar;
    bool portrait;
};

TEST(MacroExtensions, PortraitWhenDeviceOrStatusBarIsPortrait) {
    // A 1 or 2 in either column is enough: {3, 1} is portrait by the status bar alone, {1, 3} by
    // the device alone. {5, 3} and {6, 4} have neither.
    OrientationCase const cases[] = {
        {1, 3, true}, {2, 4, true}, {5, 3, false}, {6, 4, false},
        {3, 1, true}, {4, 2, true}, {5, 1, true},  {3, 4, false},
    };
    for (auto const& c : cases) {
        FakeDevice device;
        device.setOrientation(c.device);
        device.setStatusBarOrientation(c.statusBar);
        EXPECT_EQ(MacroExtensions::isPortraitOrientation(device), c.portrait) << c.device << "/" << c.statusBar;
    }
}

}  // namespace
