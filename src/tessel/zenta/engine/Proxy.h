#pragma once
// Typed access to a slot's effect for the deck model: downcast pProxy to the
// ProxyImpl of the expected effect class and use its pointer.

namespace Orbel::Tessel::FX::Zenta::Engine {

class Proxy {
public:
    virtual ~Proxy() = default;
};

// Does not own the effect: the slot's wrapper does.
template <typename T>
class ProxyImpl : public Proxy {
public:
    explicit ProxyImpl(T* module) : pModule(module) {}
    T* pModule;
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
