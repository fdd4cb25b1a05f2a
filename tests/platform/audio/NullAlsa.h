#pragma once
// Points ALSA's default device at its null plugin through a temporary HOME
// holding an .asoundrc, so a stream runs on a machine without a sound card,
// and hides any sound server so the route is the fixed one. The .asoundrc is
// also ALSA's whole configuration: the system's pulls in plugins that leak.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace audio_test {

class NullAlsaHome {
public:
    // Without a device the default PCM is a sound card that is not there.
    explicit NullAlsaHome(bool withDevice = true) {
        mHome = Saved("HOME");
        mPulse = Saved("PULSE_SERVER");
        mConfig = Saved("ALSA_CONFIG_PATH");
        std::string pattern = (std::filesystem::temp_directory_path() / "orbel-alsa-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        mFolder = pattern;
        std::ofstream config(mFolder / ".asoundrc");
        if (withDevice)
            config << "pcm.!default { type plug slave.pcm \"nullpcm\" }\n"
                      "pcm.nullpcm { type null }\n";
        else
            config << "pcm.!default { type hw card 7 }\n";
        setenv("HOME", mFolder.c_str(), 1);
        setenv("PULSE_SERVER", (mFolder / "no-server").c_str(), 1);
        setenv("ALSA_CONFIG_PATH", (mFolder / ".asoundrc").c_str(), 1);
    }
    ~NullAlsaHome() {
        Restore("HOME", mHome);
        Restore("PULSE_SERVER", mPulse);
        Restore("ALSA_CONFIG_PATH", mConfig);
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }
    bool Ready() const { return !mFolder.empty(); }

private:
    static std::optional<std::string> Saved(char const* name) {
        char const* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(char const* name, std::optional<std::string> const& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::filesystem::path mFolder;
    std::optional<std::string> mHome, mPulse, mConfig;
};

}  // namespace audio_test
