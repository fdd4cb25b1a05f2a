#pragma once
// Announces a server on the local network through the Avahi daemon, on the
// main run loop. The service goes under the machine's host name unless a
// name is given, and takes the daemon's next alternative name when another
// machine holds it. A machine without the daemon logs that once and goes
// on: publishing is never a reason for a server not to run.

#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {

class ServicePublisher {
public:
    ServicePublisher();
    ~ServicePublisher();
    ServicePublisher(ServicePublisher const&) = delete;
    ServicePublisher& operator=(ServicePublisher const&) = delete;

    // type such as "_http._tcp." (a trailing "." is dropped); domain "" or
    // "local." for the default one.
    void publish(std::string const& type, std::string const& domain, std::string const& name, std::uint16_t port);
    // True once the daemon has registered the service.
    bool isPublished() const;
    // The name registered (after any renaming), or empty.
    std::string publishedName() const;
    // Why nothing is published, when the daemon refused or is missing.
    std::string const& failure() const;

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform::net
