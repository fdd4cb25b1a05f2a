#pragma once
// Stand-in of the platform's device object: what the system learns about the
// machine it runs on, read from Linux's own sources (uname, /proc, /sys,
// getifaddrs, statvfs). Readers are virtual so tests can play another machine.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::device {

// Items of the hardware class of the system information, by their numbers.
enum HardwareItem : std::uint32_t {
    kHwSocketBuffer = 1,  // answered with the kernel's largest socket receive buffer
    kHwPhysMem = 5,
    kHwUserMem = 6,
    kHwBusFreq = 14,
    kHwCpuFreq = 15,
};

struct FileSystemSize {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
};

using HardwareAddress = std::array<std::uint8_t, 6>;

class Device {
public:
    // The machine the program runs on.
    static Device& current();

    virtual ~Device() = default;

    // Named items: "hw.machine" (uname's machine), "hw.model" (the board's
    // product name). Unknown names give "".
    virtual std::string sysInfoByName(std::string_view name) const;
    // Hardware class items; nullopt when the item cannot be read. Values above
    // 32 bits saturate rather than wrap.
    virtual std::optional<std::uint32_t> sysInfo(std::uint32_t item) const;
    // Link-level address of an interface; nullopt when it has none of 6 bytes.
    virtual std::optional<HardwareAddress> hardwareAddress(std::string_view interfaceName) const;
    // The interface that stands in for the device's main one: the lowest
    // numbered non-loopback interface that is up and has a 6-byte address,
    // else the lowest numbered with one. Empty when there is none.
    virtual std::string primaryInterfaceName() const;
    // The file system holding the home folder.
    virtual std::optional<FileSystemSize> homeFileSystem() const;

    // Set by the interface layer as the window turns; read by the orientation
    // test. Codes are the platform's: 1 portrait, 2 upside down, 3/4 landscape,
    // 5/6 face up/down.
    int orientation() const { return mOrientation; }
    void setOrientation(int orientation) { mOrientation = orientation; }
    int statusBarOrientation() const { return mStatusBarOrientation; }
    void setStatusBarOrientation(int orientation) { mStatusBarOrientation = orientation; }
    // Width of the main screen's bounds in points (the window's portrait width).
    float mainScreenWidth() const { return mMainScreenWidth; }
    void setMainScreenWidth(float width) { mMainScreenWidth = width; }

private:
    int mOrientation = 1;
    int mStatusBarOrientation = 1;
    float mMainScreenWidth = 320.0f;
};

}  // namespace platform::device
