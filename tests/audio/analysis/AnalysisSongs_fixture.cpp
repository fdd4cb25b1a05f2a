/*
 * Builds a click song in memory, packs it into a WAV byte string, writes it in one go, and reads
 * result files back whole. The delegate's callbacks all pass through one recorder, which runs an
 * optional hook and then stores the event name under a mutex and wakes the waiters. The waiting
 * methods and the event list read that same state under the same mutex. The hook and its event
 * name lie outside the lock, so they must be set before the analysis starts or while its thread is
 * held.
 */
#include "AnalysisSongs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include <cstdint>
#include <cstring>

namespace orbel::test::analysis {

std::vector<float> ClickSong(unsigned long long frames, double bpm) {
    std::vector<float> out(frames * 2);
    // Frames per beat: at 120 BPM this is 2646000 / 120 = 22050, half a second.
    double const period = 44100.0 * 60.0 / bpm;
    for (unsigned long long i = 0; i < frames; ++i) {
        double const t = static_cast<double>(i);
        double const sinceBeat = std::fmod(t, period);
        double v = 0.05 * std::sin(2.0 * std::numbers::pi * 220.0 * t / 44100.0);
        // The click lasts 2000 frames, about 45 ms, by which time its envelope has fallen to
        // roughly a thousandth. Click and tone together stay below 0.85, so the samples do not
        // reach the clamp in WriteSong.
        if (sinceBeat < 2000.0)
            v += 0.8 * std::exp(-sinceBeat / 300.0) * std::sin(2.0 * std::numbers::pi * 60.0 * t / 44100.0);
        out[2 * i] = static_cast<float>(v);
        out[2 * i + 1] = static_cast<float>(0.5 * v);
    }
    return out;
}

namespace {

// Appends the low bytes of v, lowest first, as WAV needs whatever the host's byte order: 44100 is
// 0xAC44 and goes out in two bytes as 44 AC.
void Put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void WriteSong(std::filesystem::path const& path, unsigned long long frames, double bpm) {
    auto const samples = ClickSong(frames, bpm);
    auto const dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string wav = "RIFF";
    // The RIFF size leaves out its own eight leading bytes: 4 for WAVE, 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    Put(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    Put(wav, 16, 4);
    Put(wav, 1, 2);  // PCM
    Put(wav, 2, 2);
    Put(wav, 44100, 4);
    Put(wav, 44100 * 4, 4);
    Put(wav, 4, 2);
    Put(wav, 16, 2);
    wav += "data";
    Put(wav, dataBytes, 4);
    wav.reserve(wav.size() + dataBytes);
    for (float const v : samples) {
        // Scaling by 32767 rather than 32768 keeps +1.0 within 16 bits.
        auto const q = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        Put(wav, static_cast<std::uint16_t>(q), 2);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    // A failed open leaves the stream in a failed state too, so one check covers both the open and
    // the write call.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<unsigned char> ReadBytes(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RecordingDelegate::State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool finished = false;
};

RecordingDelegate::RecordingDelegate() : mState(std::make_unique<State>()) {}
RecordingDelegate::~RecordingDelegate() = default;

void RecordingDelegate::Record(char const* name, bool last) {
    // The hook runs before the event is recorded and without the lock. Whoever sees the name
    // through WaitFor therefore knows the hook has finished, and the hook may itself call Events
    // without deadlock.
    if (hook && hookEvent == name)
        hook();
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->events.emplace_back(name);
    if (last)
        mState->finished = true;
    mState->changed.notify_all();
}

void RecordingDelegate::OnAnalyzeFileWaveformLoadStarts() { Record("WaveformLoadStarts"); }
void RecordingDelegate::OnAnalyzeFileWaveformLoadEnds() { Record("WaveformLoadEnds"); }
void RecordingDelegate::OnAnalyzeFileBpmAndLevelExtracted() { Record("BpmAndLevelExtracted"); }
void RecordingDelegate::OnAnalyzeFileAnalisysStarts() { Record("AnalisysStarts"); }
void RecordingDelegate::OnAnalyzeFileAnalisysEnds() { Record("AnalisysEnds"); }
void RecordingDelegate::OnAnalyzeFileDone() { Record("Done", true); }
void RecordingDelegate::OnAnalyzeFileError() { Record("Error", true); }

bool RecordingDelegate::WaitFinished(double seconds) {
    std::unique_lock<std::mutex> lock(mState->mutex);
    // The predicate is tested before sleeping, so a last callback that came before this call is
    // not missed.
    return mState->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return mState->finished; });
}

bool RecordingDelegate::WaitFor(std::string const& name, double seconds) {
    std::unique_lock<std::mutex> lock(mState->mutex);
    return mState->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (auto const& e : mState->events)
            if (e == name)
                return true;
        return false;
    });
}

std::vector<std::string> RecordingDelegate::Events() const {
    // The list is copied under the lock, so the caller's copy stays fixed while the analysis adds
    // more events.
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->events;
}

}  // namespace orbel::test::analysis
