/*
 * Builds an engine on null hardware, binds its first deck to a recording model and delivers the
 * deck's messages on the test's thread. Calls posted to the main run loop wait there until
 * PumpUntil runs them, and the model then notes name, load number and thread. The rig depends on
 * the order of its members and on Cleanup running while the model still exists.
 */
#pragma once
// A deck binding on an engine without a device, a recording stand-in of the
// deck model, and a main run loop on the test's thread to deliver its
// messages.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../analysis/AnalysisSongs.h"
#include "support/TempFolder.h"
#include "audio/device/NullAudioHardware.h"
#include "audio/engine/DspEngine.h"
#include "audio/engine/DspEngineDeck.h"
#include "audio/engine/DspEngineDeckDelegate.h"
#include "platform/runloop/RunLoop.h"
#include "tessel/zenta/engine/Deck.h"

namespace deck_test {

// Equality covers the load number too, so a late message from an earlier song does not match one
// with the same name.
struct Message {
    std::string name;
    std::uint64_t load;
    bool operator==(Message const&) const = default;
};

// Lets a failed comparison print messages in the form name@load.
inline std::ostream& operator<<(std::ostream& out, Message const& m) { return out << m.name << "@" << m.load; }

// The doReady calls are recorded under their full names, the others without "onAnalyzeFile", and
// expected sequences must use the same spelling.
class RecordingModel : public DspEngineDeckDelegate {
public:
    void doReadyToPlay(std::uint64_t load) override { Record("doReadyToPlay", load); }
    void doReadyToPlayWithWaveform(std::uint64_t load) override { Record("doReadyToPlayWithWaveform", load); }
    void doReadyToPlayWithFullAnalisys(std::uint64_t load) override { Record("doReadyToPlayWithFullAnalisys", load); }
    void onAnalyzeFileWaveformLoadStarts(std::uint64_t load) override { Record("WaveformLoadStarts", load); }
    void onAnalyzeFileWaveformLoadEnds(std::uint64_t load) override { Record("WaveformLoadEnds", load); }
    void onAnalyzeFileBpmAndLevelExtracted(std::uint64_t load) override { Record("BpmAndLevelExtracted", load); }
    void onAnalyzeFileAnalisysStarts(std::uint64_t load) override { Record("AnalisysStarts", load); }
    void onAnalyzeFileAnalisysEnds(std::uint64_t load) override { Record("AnalisysEnds", load); }
    void onAnalyzeFileDone(std::uint64_t load) override {
        // Recorded before the callback, so anything the callback triggers comes after Done in the
        // list.
        Record("Done", load);
        if (onDone)
            onDone();
    }
    void onAnalyzeFileError(std::uint64_t load) override { Record("Error", load); }

    // Ignores the load number and sees everything since the last clear, so clear messages before
    // waiting for a name again.
    bool Got(std::string const& name) const {
        for (auto const& m : messages)
            if (m.name == name)
                return true;
        return false;
    }

    std::vector<Message> messages;
    // Gets one entry per message, but clearing messages does not clear it.
    std::vector<std::thread::id> threads;
    std::function<void()> onDone;

private:
    void Record(char const* name, std::uint64_t load) {
        messages.push_back({name, load});
        threads.push_back(std::this_thread::get_id());
    }
};

struct Rig {
    Rig() {
        // The main run loop is shared by the tests of the process and reset at both ends, to keep
        // one test's leftovers out of the next.
        platform::runloop::RunLoop::main().reset();
        deck.SetAppEngineDeck(&model);
    }
    ~Rig() {
        // Must come first: the model is the last member and so the first to be destroyed, and the
        // deck still points to it.
        deck.Cleanup();
        platform::runloop::RunLoop::main().reset();
    }

    // Delivers posted messages until the condition holds or the time is up.
    bool PumpUntil(std::function<bool()> const& done, double seconds = 120.0) {
        auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // Delivery comes before the condition, and the condition before the clock, so a
            // message that arrives in the last turn still counts. A condition that is never true
            // simply delivers messages for the given time.
            platform::runloop::RunLoop::main().runDue();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool PumpUntilGot(std::string const& name) {
        return PumpUntil([&] { return model.Got(name); });
    }

    // The waveform and beat files are <stem>.w and <stem>.b in the folder.
    bool Open(std::filesystem::path const& song, std::string const& stem = "song") {
        // The joined paths are temporaries that last until Open returns. Opening twice with one
        // stem uses the same cache files.
        return deck.Open(song.c_str(), (dir.path() / (stem + ".w")).c_str(), (dir.path() / (stem + ".b")).c_str());
    }

    // First member, so the folder is removed after the engine and its deck are gone.
    orbel::test::TempFolder dir{"deck"};
    DspEngine engine{std::make_unique<NullAudioHardware>(
        [](std::function<void()> call) { platform::runloop::RunLoop::main().post(std::move(call)); })};
    // These two refer into the engine and have to be declared after it.
    DspEngineDeck& deck = engine.mEngineDecks[0];
    Orbel::Tessel::FX::Zenta::Engine::Deck& voice = *deck.mpDspDeck;
    RecordingModel model;
};

inline std::vector<Message> Sequence(std::vector<std::string> const& names, std::uint64_t load) {
    std::vector<Message> out;
    for (auto const& n : names)
        out.push_back({n, load});
    return out;
}

}  // namespace deck_test
