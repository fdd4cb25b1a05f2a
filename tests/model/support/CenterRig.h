#pragma once
// The application centre made on the model rig's services, with the main
// controller double registered, and destroyed again at the end of the test.
// The deck and mixer delegates log into the rig's CallLog.

#include <algorithm>
#include <functional>
#include <string>

#include "model/center/AppCenter.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "model/support/ModelRig.h"

namespace model_test {

// Logs "<name>.<message>" for the deck messages the tests look at.
class DeckDelegateDouble : public AppEngineDeckDelegate {
public:
    DeckDelegateDouble(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void onAppEngineDeckSyncInfoChanged(AppEngineDeck&) override { add("syncInfoChanged"); }
    void onAppEngineDeckUpdatePlayStatus(AppEngineDeck&) override { add("updatePlayStatus"); }
    void onAppEngineDeckIsTouchingDeckUpdated(AppEngineDeck& deck) override {
        add(std::string("isTouchingDeckUpdated ") + (deck.isTouchingDeck() ? "1" : "0"));
    }
    void onAppEngineDeckUpdatePosition(AppEngineDeck&, double position) override {
        add("updatePosition " + std::to_string(position));
    }
    void onAppEngineDeckEffectUpdatedXY(AppEngineDeck& deck) override {
        add("effectUpdatedXY " + std::to_string(deck.effectParameterX()) + " " +
            std::to_string(deck.effectParameterY()));
    }

private:
    void add(const std::string& what) { log_.add(name_ + "." + what); }
    CallLog& log_;
    std::string name_;
};

class EngineDelegateDouble : public AppEngineDelegate {
public:
    explicit EngineDelegateDouble(CallLog& log) : log_(log) {}
    void onAppEngineOutputModeChanged() override { log_.add("engine.outputModeChanged"); }
    void onAppEngineInputXSyncModeChanged() override { log_.add("engine.inputXSyncModeChanged"); }
    void onAppEngineUpdateRecordingStatus() override { log_.add("engine.updateRecordingStatus"); }
    void onAppEngineWaveformRectifiedChanged() override { log_.add("engine.waveformRectifiedChanged"); }
    void onAppEngineDeckDigitalModeChanged() override { log_.add("engine.deckDigitalModeChanged"); }
    void onAppEngineUpdateCrossFade() override { log_.add("engine.updateCrossFade"); }

private:
    CallLog& log_;
};

// Picks the row through the picker double and runs the road until the deck
// can play; false when it never can.
inline bool pickAndLoad(ModelRig& rig, AppEngineDeck& deck, int row) {
    deck.showMediaPicker();
    rig.chooseSong(row);
    rig.panels->lastMediaSelector()->pick();
    rig.step(0.2);
    return rig.pumpUntil([&] { return deck.canPlay(); });
}

// Runs the render path of the rig's null device for `frames` frames (a
// multiple of 4) in device requests of at most 128, the mono input taken
// from `input` frame by frame (silence without). False when the stream does
// not run.
inline bool pumpDevice(ModelRig& rig, long frames, const std::function<float()>& input = {}) {
    float in[128];
    float out[256];
    while (frames > 0) {
        const int n = static_cast<int>(std::min<long>(frames, 128));
        for (int i = 0; i < n; ++i)
            in[i] = input ? input() : 0.0f;
        if (!rig.hardware || !rig.hardware->Pump(n, in, 1, out))
            return false;
        frames -= n;
    }
    return true;
}

struct CenterRig {
    // prepare runs in the rig's home before the centre is made.
    explicit CenterRig(bool registerMainController = true, const std::function<void(ModelRig&)>& prepare = {}) {
        if (prepare)
            prepare(rig);
        AppCenter::setServices(rig.services());
        center = &AppCenter::shared();
        engine = center->engine();
        if (registerMainController)
            center->setMainController(rig.mainController.get());
    }
    ~CenterRig() {
        AppCenter::resetShared();
        AppCenter::setServices({});
    }
    CenterRig(const CenterRig&) = delete;
    CenterRig& operator=(const CenterRig&) = delete;

    AppEngineDeck& deckA() const { return *engine->trackA(); }
    AppEngineDeck& deckB() const { return *engine->trackB(); }
    // The lines logged since the last call that start with the prefix.
    std::vector<std::string> take(const std::string& prefix = "") {
        std::vector<std::string> out;
        for (auto& line : rig.log.take())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // As the free functions above, on this rig.
    bool pickAndLoad(AppEngineDeck& deck, int row) { return model_test::pickAndLoad(rig, deck, row); }
    // The same, then until the song's analysis is complete.
    bool pickAndAnalyse(AppEngineDeck& deck, int row) {
        return pickAndLoad(deck, row) && rig.pumpUntil([&] { return deck.hasFullAnalisys(); }, 120.0);
    }

    bool pump(long frames, const std::function<float()>& input = {}) { return pumpDevice(rig, frames, input); }

    ModelRig rig;
    AppCenter* center = nullptr;
    AppEngine* engine = nullptr;
};

}  // namespace model_test
