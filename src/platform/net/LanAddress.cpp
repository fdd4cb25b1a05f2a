/*
 * Lists the machine's IPv4 interface addresses, picks one by fixed rules and answers subnet
 * questions about it. current() makes the system calls, turns each entry into a plain record in
 * host byte order and reads the user default, then hands both to choose(), which works from its
 * arguments alone. The shifts and masks rely on that host order.
 */
#include "platform/net/LanAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/defaults/UserDefaults.h"

namespace platform::net {

std::string DottedQuad(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
           "." + std::to_string(a & 255);
}

std::string LanAddress::dotted() const { return DottedQuad(address); }

bool LanAddress::sameSubnet(std::uint32_t peer) const {
    std::uint32_t const mask = (address >> 24) == 127 ? 0xFF000000u : netmask;
    return (peer & mask) == (address & mask);
}

std::optional<LanAddress> LanAddress::choose(std::vector<Interface> const& interfaces,
                                             std::optional<std::string> const& wanted) {
    Interface const* best = nullptr;
    for (auto const& i : interfaces) {
        if (!i.up || i.address == 0)
            continue;
        // A wanted name is all or nothing: if that interface is down or absent the result is
        // empty, with no fallback.
        if (wanted && !wanted->empty()) {
            if (i.name == *wanted) {
                best = &i;
                break;
            }
            continue;
        }
        if (i.loopback)
            continue;
        // Among equals the first listed stays; wireless displaces only a wired choice.
        if (!best || (i.wireless && !best->wireless))
            best = &i;
    }
    if (!best)
        return std::nullopt;
    return LanAddress{best->name, best->address, best->netmask};
}

std::optional<LanAddress> LanAddress::current() {
    std::vector<Interface> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name)
            continue;
        Interface i;
        i.name = a->ifa_name;
        i.address = ntohl(reinterpret_cast<sockaddr_in const*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask)
            i.netmask = ntohl(reinterpret_cast<sockaddr_in const*>(a->ifa_netmask)->sin_addr.s_addr);
        i.up = (a->ifa_flags & IFF_UP) != 0;
        i.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        // With an error code a failed lookup counts as not wireless instead of throwing past
        // freeifaddrs.
        std::error_code ec;
        i.wireless = std::filesystem::exists("/sys/class/net/" + i.name + "/wireless", ec);
        found.push_back(std::move(i));
    }
    ::freeifaddrs(list);
    return choose(found, UserDefaults::standardUserDefaults().stringForKey("networkInterface"));
}

}  // namespace platform::net
