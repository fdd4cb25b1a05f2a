/*
 * Registers a service with the Avahi daemon and keeps it registered through name clashes and
 * daemon state changes. The first half lets Avahi's client run on our run loop: its watches become
 * descriptor sources and its timeouts become one-shot timers. Impl then reacts to two streams of
 * events: the client's state says when to add the service or withdraw it, and the entry group's
 * state says whether the name was accepted. All of this is asynchronous, so publish() returns
 * before the outcome is known.
 */
#include "platform/net/ServicePublisher.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/watch.h>
#include <poll.h>
#include <sys/time.h>

#include <cstdio>
#include <memory>

#include "platform/runloop/RunLoop.h"

// Avahi names these opaque structures; the adapter below gives them bodies.
struct AvahiWatch {
    std::shared_ptr<platform::runloop::DescriptorSource> source;
    AvahiWatchEvent events = AvahiWatchEvent(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    int fd = -1;
};

struct AvahiTimeout {
    // Empty while the timeout is disabled.
    std::shared_ptr<platform::runloop::Timer> timer;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
};

namespace platform::net {

namespace {

runloop::RunLoop& Loop() { return runloop::RunLoop::current(); }

void WatchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
    w->events = events;
    w->source->setInterest((events & AVAHI_WATCH_IN) != 0, (events & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* WatchNew(AvahiPoll const*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata) {
    // Avahi holds the raw pointer as its handle, and the lambda below captures it too, so the
    // watch stays at one address until it is freed.
    auto* w = std::make_unique<AvahiWatch>().release();  // Avahi frees it through WatchFree
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    // The source starts with no interest; WatchUpdate then sets it, and needs w->source to be
    // assigned by then.
    w->source = Loop().watchDescriptor(
        fd, false, false,
        [w](runloop::DescriptorSource&, short revents) {
            int e = 0;
            if (revents & POLLIN)
                e |= AVAHI_WATCH_IN;
            if (revents & POLLOUT)
                e |= AVAHI_WATCH_OUT;
            if (revents & POLLERR)
                e |= AVAHI_WATCH_ERR;
            if (revents & POLLHUP)
                e |= AVAHI_WATCH_HUP;
            // The callback may free the watch: nothing of it is used after.
            w->callback(w, w->fd, AvahiWatchEvent(e), w->userdata);
        },
        runloop::Mode::Common);
    WatchUpdate(w, events);
    return w;
}

AvahiWatchEvent WatchGetEvents(AvahiWatch* w) { return w->events; }

// Takes ownership back and ends the source first, so the lambda cannot run with a dangling
// pointer.
void WatchFree(AvahiWatch* w) {
    std::unique_ptr<AvahiWatch> owned(w);
    owned->source->invalidate();
}

// Sets, moves or disables a timeout: the old timer always goes, and a null time leaves none in its
// place.
void TimeoutUpdate(AvahiTimeout* t, timeval const* tv) {
    if (t->timer)
        t->timer->invalidate();
    t->timer.reset();
    if (!tv)
        return;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // Avahi gives an absolute wall-clock time and the loop wants a delay. For 10.2 s at 9.9 s this
    // is 1 + (-700000 / 1e6) = 0.3; a time already past gives 0.
    double const delay = std::max(0.0, double(tv->tv_sec - now.tv_sec) + double(tv->tv_usec - now.tv_usec) / 1e6);
    t->timer = Loop().scheduleTimer(
        delay, false, [t] { t->callback(t, t->userdata); }, runloop::Mode::Common);
}

AvahiTimeout* TimeoutNew(AvahiPoll const*, timeval const* tv, AvahiTimeoutCallback callback, void* userdata) {
    auto* t = std::make_unique<AvahiTimeout>().release();  // Avahi frees it through TimeoutFree
    t->callback = callback;
    t->userdata = userdata;
    TimeoutUpdate(t, tv);
    return t;
}

void TimeoutFree(AvahiTimeout* t) {
    std::unique_ptr<AvahiTimeout> owned(t);
    if (owned->timer)
        owned->timer->invalidate();
}

}  // namespace

struct ServicePublisher::Impl {
    // The client keeps a pointer to this table, and its callbacks get a pointer to the Impl, so
    // the object must not move while the client lives.
    AvahiPoll poll{nullptr,    &WatchNew,   &WatchUpdate,   &WatchGetEvents,
                   &WatchFree, &TimeoutNew, &TimeoutUpdate, &TimeoutFree};
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;
    std::string type, domain, name, failure;
    std::uint16_t port = 0;
    bool published = false;

    ~Impl() {
        // Done in the destructor's body, while the poll table still exists: freeing the client
        // releases its watches and timeouts through it.
        if (client)
            avahi_client_free(client);  // frees the group too
    }

    void fail(std::string why) {
        failure = std::move(why);
        std::fprintf(stderr, "Service publishing: %s\n", failure.c_str());
    }

    // Fills the group and commits it. The client comes as an argument because Avahi may report its
    // first state before avahi_client_new returns, when the member is still null.
    void addService(AvahiClient* c) {
        if (!group)
            group = avahi_entry_group_new(c, &Impl::groupEvent, this);
        if (!group)
            return fail(avahi_strerror(avahi_client_errno(c)));
        // The host name is stored, so later renames and publishedName() start from it.
        if (name.empty()) {
            char const* host = avahi_client_get_host_name(c);
            name = host ? host : "OrbelDJ";
        }
        int const rc = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     name.c_str(), type.c_str(),
                                                     domain.empty() ? nullptr : domain.c_str(), nullptr, port, nullptr);
        // A clash known to the local daemon shows up here at once; one with another machine comes
        // later, through groupEvent.
        if (rc == AVAHI_ERR_COLLISION)
            return rename(c);
        // A failed add carries its own error code, while a failed commit leaves its error in the
        // client.
        if (rc < 0 || avahi_entry_group_commit(group) < 0)
            fail(avahi_strerror(rc < 0 ? rc : avahi_client_errno(c)));
    }

    // Moves to the next name, "Deck" to "Deck #2" and then "Deck #3", and tries again. addService
    // may come back here, so the two repeat until a name is accepted or another error ends it.
    void rename(AvahiClient* c) {
        char* next = avahi_alternative_service_name(name.c_str());
        name = next;
        avahi_free(next);
        published = false;
        // The group must be emptied first, or the new entry would join the refused one.
        if (group)
            avahi_entry_group_reset(group);
        addService(c);
    }

    static void groupEvent(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        // The commit only starts the registration; this state confirms it.
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED)
            self->published = true;
        if (state == AVAHI_ENTRY_GROUP_COLLISION)
            self->rename(avahi_entry_group_get_client(g));
        if (state == AVAHI_ENTRY_GROUP_FAILURE)
            self->fail(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
    }

    static void clientEvent(AvahiClient* c, AvahiClientState state, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        switch (state) {
            // This state can come again after the two below; the group they emptied is then filled
            // anew.
            case AVAHI_CLIENT_S_RUNNING: self->addService(c); break;
            // The host name is in dispute or being registered, so the service is withdrawn until
            // the daemon is running again.
            case AVAHI_CLIENT_S_COLLISION:
            case AVAHI_CLIENT_S_REGISTERING:
                self->published = false;
                if (self->group)
                    avahi_entry_group_reset(self->group);
                break;
            case AVAHI_CLIENT_FAILURE: self->fail(avahi_strerror(avahi_client_errno(c))); break;
            default: break;
        }
    }
};

ServicePublisher::ServicePublisher() : mImpl(std::make_unique<Impl>()) {}

ServicePublisher::~ServicePublisher() = default;

void ServicePublisher::publish(std::string const& type, std::string const& domain, std::string const& name,
                               std::uint16_t port) {
    // A fresh Impl withdraws any earlier service and clears its name, failure and state.
    mImpl = std::make_unique<Impl>();
    mImpl->type = type;
    if (!mImpl->type.empty() && mImpl->type.back() == '.')
        mImpl->type.pop_back();
    mImpl->domain = domain == "local." || domain == "local" ? "" : domain;
    mImpl->name = name;
    mImpl->port = port;
    int error = 0;
    // Without the no-fail flag, a missing daemon gives null here instead of a client that waits
    // for one.
    mImpl->client = avahi_client_new(&mImpl->poll, AvahiClientFlags(0), &Impl::clientEvent, mImpl.get(), &error);
    if (!mImpl->client)
        mImpl->fail(std::string("no Avahi daemon (") + avahi_strerror(error) + "); the server runs unannounced");
}

bool ServicePublisher::isPublished() const { return mImpl->published; }

std::string ServicePublisher::publishedName() const { return mImpl->published ? mImpl->name : std::string(); }

std::string const& ServicePublisher::failure() const { return mImpl->failure; }

}  // namespace platform::net
