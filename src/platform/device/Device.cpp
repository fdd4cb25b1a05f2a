/*
 * Answers questions about the machine from /proc, /sys and system calls, reading them afresh on
 * each call. Numeric items pass through sysInfo, which picks a source, gets a 64-bit value and
 * caps it to 32 bits. The two network methods walk the same kind of interface list and share one
 * test for a usable link address, so a name found by one can be looked up with the other. What
 * cannot be read comes back as an empty string or nullopt.
 */
#include "platform/device/Device.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>

namespace platform::device {

namespace {

std::string FirstLine(char const* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    // device-tree strings end with a NUL
    while (!line.empty() && (line.back() == '\0' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    // from_chars does not skip blanks, so the first digit is looked for here. It stops at the
    // first character after the number: "  16384 kB" gives 16384. A number past 64 bits gives
    // nullopt.
    auto begin = text.find_first_of("0123456789");
    if (begin == std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    (void)end;
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

// A /proc/meminfo field in bytes.
std::optional<std::uint64_t> MemInfo(std::string_view key) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow the key directly, so a key does not match a longer field name that
        // begins with it. The size test keeps that index in range.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
            auto kb = ParseUnsigned(std::string_view(line).substr(key.size() + 1));
            if (kb)
                return *kb * 1024;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> CpuFrequencyHz() {
    // This file holds kHz: 3600000 becomes 3600000000 Hz. Where it is missing, FirstLine gives an
    // empty string, which parses to nullopt, and /proc/cpuinfo is tried.
    if (auto khz = ParseUnsigned(FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")))
        return *khz * 1000;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) == 0) {
            auto colon = line.find(':');
            if (colon == std::string::npos)
                return std::nullopt;
            double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
            if (mhz <= 0.0)
                return std::nullopt;
            return static_cast<std::uint64_t>(mhz * 1e6);
        }
    }
    return std::nullopt;
}

// A plain cast would turn 8 GiB (8589934592) into 0; the cap gives 4294967295 instead.
std::uint32_t Saturate(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// The entries live in one list freed as a whole, so the owner must outlast any pointer into it. On
// failure it is null and the callers' loops do not run.
std::unique_ptr<ifaddrs, IfAddrsDeleter> Interfaces() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return nullptr;
    return std::unique_ptr<ifaddrs, IfAddrsDeleter>(list);
}

std::optional<HardwareAddress> LinkAddress(ifaddrs const& entry) {
    // An interface has one entry for each of its addresses, and some have no address at all. The
    // cast below holds just for the AF_PACKET family, so this test must come first.
    if (entry.ifa_addr == nullptr || entry.ifa_addr->sa_family != AF_PACKET)
        return std::nullopt;
    auto const* link = reinterpret_cast<sockaddr_ll const*>(entry.ifa_addr);
    // HardwareAddress takes the six bytes of an Ethernet-style address; links with another length
    // are passed over.
    if (link->sll_halen != 6)
        return std::nullopt;
    HardwareAddress address{};
    std::copy_n(link->sll_addr, 6, address.begin());
    return address;
}

std::string HomeFolder() {
    // An empty HOME counts as unset, and the user database is asked next.
    if (char const* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (passwd const* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return {};
}

}  // namespace

Device& Device::current() {
    static Device device;
    return device;
}

std::string Device::sysInfoByName(std::string_view name) const {
    if (name == "hw.machine") {
        utsname info{};
        if (uname(&info) != 0)
            return {};
        return info.machine;
    }
    if (name == "hw.model") {
        // PCs give their product name through DMI; boards described by a device tree have the
        // second file.
        std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
        if (model.empty())
            model = FirstLine("/proc/device-tree/model");
        return model;
    }
    return {};
}

std::optional<std::uint32_t> Device::sysInfo(std::uint32_t item) const {
    std::optional<std::uint64_t> value;
    switch (item) {
        case kHwPhysMem: value = MemInfo("MemTotal"); break;
        case kHwUserMem: value = MemInfo("MemAvailable"); break;
        case kHwCpuFreq: value = CpuFrequencyHz(); break;
        case kHwSocketBuffer: value = ParseUnsigned(FirstLine("/proc/sys/net/core/rmem_max")); break;
        default: break;  // no bus frequency on Linux
    }
    // An unknown item and a source that could not be read both end here.
    if (!value)
        return std::nullopt;
    return Saturate(*value);
}

std::optional<HardwareAddress> Device::hardwareAddress(std::string_view interfaceName) const {
    auto list = Interfaces();
    for (ifaddrs const* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        // The name can match an IP entry first, so the walk goes on until an entry with a link
        // address turns up.
        if (entry->ifa_name != nullptr && interfaceName == entry->ifa_name)
            if (auto address = LinkAddress(*entry))
                return address;
    }
    return std::nullopt;
}

std::string Device::primaryInterfaceName() const {
    auto list = Interfaces();
    std::string best;
    unsigned bestIndex = 0;
    bool bestUp = false;
    for (ifaddrs const* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0 || !LinkAddress(*entry))
            continue;
        bool up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        unsigned index = if_nametoindex(entry->ifa_name);
        // An interface that is up and running beats one that is not; among equals the lower index
        // wins. With eth0 (2, down), wlan0 (3, up) and eth1 (4, up), wlan0 replaces eth0 and eth1
        // does not replace wlan0.
        if (best.empty() || (up && !bestUp) || (up == bestUp && index < bestIndex)) {
            best = entry->ifa_name;
            bestIndex = index;
            bestUp = up;
        }
    }
    return best;
}

std::optional<FileSystemSize> Device::homeFileSystem() const {
    std::string home = HomeFolder();
    struct statvfs info {};
    if (home.empty() || statvfs(home.c_str(), &info) != 0)
        return std::nullopt;
    // Block counts are in units of f_frsize, and f_bavail leaves out blocks reserved for root. The
    // cast comes before the product so that it is formed in 64 bits.
    return FileSystemSize{static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize,
                          static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize};
}

}  // namespace platform::device
