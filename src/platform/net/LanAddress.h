#pragma once
// The machine's address on the local network: the IPv4 address a browser on
// the same network reaches us by, with its interface's netmask.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

struct LanAddress {
    std::string interfaceName;
    std::uint32_t address = 0;  // host byte order
    std::uint32_t netmask = 0;  // host byte order

    std::string dotted() const;
    // Peers of the same subnet; only loopback peers when this is loopback.
    bool sameSubnet(std::uint32_t peer) const;

    // An up, non-loopback IPv4 interface, wireless ones first. The user
    // default "networkInterface" names one instead (loopback allowed), which
    // is how tests pick "lo".
    static std::optional<LanAddress> current();

    struct Interface {
        std::string name;
        std::uint32_t address = 0;
        std::uint32_t netmask = 0;
        bool up = false;
        bool loopback = false;
        bool wireless = false;
    };
    static std::optional<LanAddress> choose(std::vector<Interface> const& interfaces,
                                            std::optional<std::string> const& wanted);
};

std::string DottedQuad(std::uint32_t hostOrder);

}  // namespace platform::net
