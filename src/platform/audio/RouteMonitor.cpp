/*
 * Follows the default devices of a PulseAudio server and keeps the resulting route for other
 * threads. Connect starts a threaded main loop and waits for the first answer; after that the work
 * is done in callbacks on the loop's thread. A refresh is a chain of requests, server, then sink,
 * then source, and Finish turns what was gathered into a route, stores it and tells the listener
 * of a change. Server events start the chain again. The loop's lock covers the connection and
 * refresh state, the mutex only the route and the listener.
 */
#include "platform/audio/RouteMonitor.h"

#include <pulse/pulseaudio.h>

#include <mutex>
#include <string>

namespace platform::audio {

struct RouteMonitor::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool connected = false;
    // One walk runs at a time. Events that arrive during it only set refreshAgain, and however
    // many there were, Finish starts one more walk.
    bool refreshing = false;
    bool refreshAgain = false;
    // Connect waits for this. It turns true after the first walk and also when the connection
    // fails, so the wait ends either way.
    bool firstRead = false;

    // Filled while a refresh walks server, sink and source.
    std::string defaultSink;
    std::string defaultSource;
    RouteEndpoint output;
    RouteEndpoint input;

    mutable std::mutex mutex;  // route and listener, read from other threads
    AudioRoute route;
    Listener listener;

    // The order matters: stopping the loop ends its thread, so no callback runs during the rest;
    // the context goes next, as it uses the loop, and the loop is freed last. The stop must not be
    // made from the loop's own thread, so a listener must not destroy the monitor.
    ~Impl() {
        if (loop != nullptr)
            pa_threaded_mainloop_stop(loop);
        if (context != nullptr) {
            // Disconnecting changes the context's state, which would otherwise call OnState on an
            // object being destroyed.
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr)
            pa_threaded_mainloop_free(loop);
    }

    // Callers pass one port and null for the other. A device without an active port keeps an empty
    // name and type 0, and only its form factor is left to judge by.
    static RouteEndpoint Endpoint(pa_proplist* properties, pa_sink_port_info const* sinkPort,
                                  pa_source_port_info const* sourcePort) {
        RouteEndpoint end;
        end.present = true;
        if (sinkPort != nullptr) {
            end.portName = sinkPort->name != nullptr ? sinkPort->name : "";
            end.portType = sinkPort->type;
        }
        if (sourcePort != nullptr) {
            end.portName = sourcePort->name != nullptr ? sourcePort->name : "";
            end.portType = sourcePort->type;
        }
        if (char const* formFactor = pa_proplist_gets(properties, PA_PROP_DEVICE_FORM_FACTOR))
            end.formFactor = formFactor;
        return end;
    }

    void Refresh() {
        if (refreshing) {
            refreshAgain = true;
            return;
        }
        refreshing = true;
        // Starts from nothing, so a device that has gone since the last walk does not linger in
        // the result.
        output = RouteEndpoint{};
        input = RouteEndpoint{};
        // The unref gives up only our handle; the request goes on and its callback still comes. If
        // no request could be made, Finish has to run at once, or `refreshing` would stay set and
        // later events would only be noted.
        if (pa_operation* op = pa_context_get_server_info(context, &Impl::OnServer, this))
            pa_operation_unref(op);
        else
            Finish();
    }

    static void OnServer(pa_context* context, pa_server_info const* info, void* user) {
        auto* self = static_cast<Impl*>(user);
        // Copied, because the server's strings last only as long as this callback.
        self->defaultSink = info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
        self->defaultSource = info != nullptr && info->default_source_name != nullptr ? info->default_source_name : "";
        pa_operation* op = self->defaultSink.empty() ? nullptr
                                                     : pa_context_get_sink_info_by_name(
                                                           context, self->defaultSink.c_str(), &Impl::OnSink, self);
        if (op != nullptr)
            pa_operation_unref(op);
        else
            self->ReadSource();
    }

    // Called with the sink and then once more with a positive eol, or with a negative eol on an
    // error. The walk moves on at the nonzero eol, so the source is asked for once, even when the
    // sink was not found.
    static void OnSink(pa_context*, pa_sink_info const* info, int eol, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (eol != 0) {
            self->ReadSource();
            return;
        }
        if (info != nullptr)
            self->output = Endpoint(info->proplist, info->active_port, nullptr);
    }

    void ReadSource() {
        pa_operation* op = defaultSource.empty() ? nullptr
                                                 : pa_context_get_source_info_by_name(context, defaultSource.c_str(),
                                                                                      &Impl::OnSource, this);
        if (op != nullptr)
            pa_operation_unref(op);
        else
            Finish();
    }

    static void OnSource(pa_context*, pa_source_info const* info, int eol, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (eol != 0) {
            self->Finish();
            return;
        }
        if (info != nullptr) {
            self->input = Endpoint(info->proplist, nullptr, info->active_port);
            // PA_INVALID_INDEX marks a real input; any other value is the sink whose output this
            // source records.
            self->input.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        }
    }

    void Finish() {
        AudioRoute next = RouteForEndpoints(output, input);
        AudioRoute previous;
        Listener call;
        {
            // The listener is copied under the lock and called after its release, so it can call
            // Current or SetListener without a deadlock.
            std::lock_guard<std::mutex> lock(mutex);
            previous = route;
            route = next;
            // The first walk only fills in the route; there is no earlier reading that it could
            // have changed from.
            if (firstRead && !(previous == next))
                call = listener;
        }
        firstRead = true;
        refreshing = false;
        // Wakes Connect, which sleeps until firstRead is set.
        pa_threaded_mainloop_signal(loop, 0);
        if (call)
            call(previous, next);
        // Comes after the listener's call, so that changes are reported in the order they were
        // read.
        if (refreshAgain) {
            refreshAgain = false;
            Refresh();
        }
    }

    static void OnState(pa_context* context, void* user) {
        auto* self = static_cast<Impl*>(user);
        switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY:
                self->connected = true;
                // Subscribed before the first walk, so a change in the middle of it brings an
                // event and with it another walk.
                pa_context_set_subscribe_callback(context, &Impl::OnEvent, self);
                if (pa_operation* op = pa_context_subscribe(
                        context,
                        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                            PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_CARD),
                        nullptr, nullptr))
                    pa_operation_unref(op);
                self->Refresh();
                break;
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED: {
                bool wasConnected = self->connected;
                self->connected = false;
                // Nothing was read, but without this Connect would wait for ever on a server that
                // does not answer.
                self->firstRead = true;
                pa_threaded_mainloop_signal(self->loop, 0);
                // A connection that was never made is reported by Connect's result alone; the
                // listener hears only of one that was lost.
                if (wasConnected)
                    self->Lost();
                break;
            }
            default: break;
        }
    }

    // The server went away: the route is no longer known here.
    void Lost() {
        AudioRoute previous;
        Listener call;
        {
            std::lock_guard<std::mutex> lock(mutex);
            previous = route;
            // The name is left empty, unlike kNoAudioRoute, which means that the server answered
            // and had no output.
            route = AudioRoute{};
            call = listener;
        }
        if (call)
            call(previous, AudioRoute{});
    }

    // What changed is not looked at: any event repeats the whole walk.
    static void OnEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* user) {
        static_cast<Impl*>(user)->Refresh();
    }
};

RouteMonitor::RouteMonitor() : mImpl(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because destroying mImpl needs its full type.
RouteMonitor::~RouteMonitor() = default;

bool RouteMonitor::Connect() {
    Impl& impl = *mImpl;
    // Once a loop exists, another call makes no new attempt and only reports the present state.
    if (impl.loop != nullptr)
        return IsConnected();
    impl.loop = pa_threaded_mainloop_new();
    if (impl.loop == nullptr)
        return false;
    impl.context = pa_context_new(pa_threaded_mainloop_get_api(impl.loop), "OrbelDJ route monitor");
    if (impl.context == nullptr)
        return false;
    pa_context_set_state_callback(impl.context, &Impl::OnState, &impl);
    // NOAUTOSPAWN keeps the library from launching a server where none is running.
    if (pa_context_connect(impl.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // Held from before the thread starts, so no signal can slip in between the test of firstRead
    // and the wait. The wait releases the lock while it sleeps.
    pa_threaded_mainloop_lock(impl.loop);
    if (pa_threaded_mainloop_start(impl.loop) < 0) {
        pa_threaded_mainloop_unlock(impl.loop);
        return false;
    }
    while (!impl.firstRead)
        pa_threaded_mainloop_wait(impl.loop);
    bool connected = impl.connected;
    pa_threaded_mainloop_unlock(impl.loop);
    return connected;
}

bool RouteMonitor::IsConnected() const {
    if (mImpl->loop == nullptr)
        return false;
    pa_threaded_mainloop_lock(mImpl->loop);
    // Written on the loop's thread, hence read under the loop's lock.
    bool connected = mImpl->connected;
    pa_threaded_mainloop_unlock(mImpl->loop);
    return connected;
}

AudioRoute RouteMonitor::Current() const {
    // Needs only the mutex, so it also works before Connect and returns an empty route then.
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    return mImpl->route;
}

void RouteMonitor::SetListener(Listener listener) {
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    mImpl->listener = std::move(listener);
}

}  // namespace platform::audio
