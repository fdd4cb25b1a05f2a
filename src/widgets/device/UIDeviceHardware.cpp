/*
 * Reads device facts through the UIDevice it is given and keeps nothing between calls. The machine
 * string is turned into a platform type by exact names first, then prefixes, then the x86 endings
 * of the simulators, and that type picks the display name. A failed reading becomes 0 for the
 * numeric system figures, and nullopt for disk space and the hardware address.
 */
#include "widgets/device/UIDeviceHardware.h"

#include <cstdio>

// The position is the platform type, so the order must agree with the numbers in kPrefixRules and
// PlatformTypeForMachine: "iPad 2G" stands at 14, the type of the prefix "iPad2". Too few names
// would leave null pointers at the end.
char const* const gcPlatformStrings[kPlatformTypeCount] = {
    "Unknown Device",
    "Simulator",
    "iPhone Simulator",
    "iPad Simulator",
    "iPhone 1G",
    "iPhone 3G",
    "iPhone 3GS",
    "iPhone 4",
    "iPhone 4S",
    "iPod touch 1G",
    "iPod touch 2G",
    "iPod touch 3G",
    "iPod touch 4G",
    "iPad 1G",
    "iPad 2G",
    "iPad 3G",
    "Apple TV 2G",
    "Unknown Apple TV",
    "Unknown iPhone device",
    "Unknown iPod device",
    "Unknown iPad device",
    "IFPGA device",
};

namespace Hardware {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(std::string const& text, char const* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(std::string const& text, std::string const& suffix) {
    // Sizes are unsigned: without the length test a short text would wrap the subtraction, and
    // compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct PrefixRule {
    char const* prefix;
    int type;
};

// Order matters: the numbered prefixes come before the bare family names.
constexpr PrefixRule kPrefixRules[] = {
    {"iPhone2", 6}, {"iPhone3", 7}, {"iPhone4", 8}, {"iPod1", 9},     {"iPod2", 10},  {"iPod3", 11}, {"iPod4", 12},
    {"iPad1", 13},  {"iPad2", 14},  {"iPad3", 15},  {"AppleTV2", 16}, {"iPhone", 18}, {"iPod", 19},  {"iPad", 20},
};

}  // namespace

// "iPad2,1" meets the prefix "iPad2" and gives 14, while "iPad4,1" passes the numbered prefixes
// and gives 20 through "iPad".
int PlatformTypeForMachine(std::string const& machine, float mainScreenWidth) {
    if (machine == "iFPGA")
        return 21;
    // These two models differ only after the comma, so they need exact matches rather than a
    // common prefix.
    if (machine == "iPhone1,1")
        return 4;
    if (machine == "iPhone1,2")
        return 5;
    for (auto const& rule : kPrefixRules)
        if (StartsWith(machine, rule.prefix))
            return rule.type;
    // "i386" passes by its ending, but "x86_64" ends in "64" and needs its own test. A width of
    // 320 gives 2, and 768 gives 3.
    if (EndsWith(machine, "86") || machine == "x86_64")
        return mainScreenWidth < 768.0f ? 2 : 3;
    return 0;
}

int getPlatformType(UIDevice const& device) {
    return PlatformTypeForMachine(getPlatform(device), device.mainScreenWidth());
}

// The index needs no range check, as the classification returns only 0 to 21.
std::string getPlatformString(UIDevice const& device) { return gcPlatformStrings[getPlatformType(device)]; }

std::string getPlatform(UIDevice const& device) { return device.sysInfoByName("hw.machine"); }

std::string getHWModel(UIDevice const& device) { return device.sysInfoByName("hw.model"); }

std::string getSysInfoByName(UIDevice const& device, char const* name) {
    return name == nullptr ? std::string() : device.sysInfoByName(name);
}

// Callers cannot tell a failed reading from a real 0.
std::uint32_t getSysInfo(UIDevice const& device, std::uint32_t item) { return device.sysInfo(item).value_or(0); }

std::uint32_t getUserMemory(UIDevice const& device) { return getSysInfo(device, platform::device::kHwUserMem); }
std::uint32_t getTotalMemory(UIDevice const& device) { return getSysInfo(device, platform::device::kHwPhysMem); }
std::uint32_t getBusFrequency(UIDevice const& device) { return getSysInfo(device, platform::device::kHwBusFreq); }
std::uint32_t getCpuFrequency(UIDevice const& device) { return getSysInfo(device, platform::device::kHwCpuFreq); }
std::uint32_t getMaxSocketBufferSize(UIDevice const& device) {
    return getSysInfo(device, platform::device::kHwSocketBuffer);
}

std::optional<std::uint64_t> getFreeDiskSpace(UIDevice const& device) {
    auto size = device.homeFileSystem();
    if (!size)
        return std::nullopt;
    return size->freeBytes;
}

std::optional<std::uint64_t> getTotalDiskSpace(UIDevice const& device) {
    auto size = device.homeFileSystem();
    if (!size)
        return std::nullopt;
    return size->totalBytes;
}

std::optional<std::string> getMacAddress(UIDevice const& device) {
    // Linux has no "en0"; the main interface stands in for it unless one is
    // really called so.
    auto address = device.hardwareAddress("en0");
    if (!address) {
        std::string name = device.primaryInterfaceName();
        if (name.empty())
            return std::nullopt;
        address = device.hardwareAddress(name);
    }
    // The fallback lookup can fail as well, so the address is tested again before it is read.
    if (!address)
        return std::nullopt;
    // Six pairs of digits and five colons make 17 characters, plus the closing null.
    char text[18];
    auto const& a = *address;
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return std::string(text);
}

}  // namespace Hardware

namespace MacroExtensions {

// Either reading is enough: device orientation 3 with status bar orientation 1 still counts as
// portrait.
bool isPortraitOrientation(UIDevice const& device) {
    auto portrait = [](int orientation) { return orientation == 1 || orientation == 2; };
    return portrait(device.orientation()) || portrait(device.statusBarOrientation());
}

}  // namespace MacroExtensions
