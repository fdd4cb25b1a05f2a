#pragma once
// Device information: platform type with its display names, system figures,
// disk space and the network hardware address.

#include "platform/device/Device.h"

#include <cstdint>
#include <optional>
#include <string>

using UIDevice = platform::device::Device;

// Display names, indexed by platform type.
inline constexpr int kPlatformTypeCount = 22;
extern char const* const gcPlatformStrings[kPlatformTypeCount];

namespace Hardware {

int getPlatformType(UIDevice const& device);
std::string getPlatformString(UIDevice const& device);
std::string getPlatform(UIDevice const& device);
std::string getHWModel(UIDevice const& device);
std::string getSysInfoByName(UIDevice const& device, char const* name);
// 0 when the item cannot be read.
std::uint32_t getSysInfo(UIDevice const& device, std::uint32_t item);
std::uint32_t getUserMemory(UIDevice const& device);
std::uint32_t getTotalMemory(UIDevice const& device);
std::uint32_t getBusFrequency(UIDevice const& device);
std::uint32_t getCpuFrequency(UIDevice const& device);
std::uint32_t getMaxSocketBufferSize(UIDevice const& device);
std::optional<std::uint64_t> getFreeDiskSpace(UIDevice const& device);
std::optional<std::uint64_t> getTotalDiskSpace(UIDevice const& device);
// "%02X:%02X:%02X:%02X:%02X:%02X" of the main interface, nullopt without one.
std::optional<std::string> getMacAddress(UIDevice const& device);

// The classification alone, for a machine string and the main screen's width.
int PlatformTypeForMachine(std::string const& machine, float mainScreenWidth);

}  // namespace Hardware

namespace MacroExtensions {

// Portrait when the device or, failing that, the status bar is in a portrait
// orientation.
bool isPortraitOrientation(UIDevice const& device = UIDevice::current());

}  // namespace MacroExtensions
