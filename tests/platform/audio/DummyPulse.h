/*
 * Forks a pulseaudio process, points this process's PULSE_ variables at its socket and polls with
 * pactl until it answers. The constructor does not throw when the server fails to start; it leaves
 * a reason, so a test looks at Absent() before relying on the server. The variables are
 * process-wide, so servers that overlap have to be destroyed in reverse order.
 */
#pragma once
// A private PulseAudio server on a temporary socket, with a null sink as its
// output, for tests of the route introspection. Absent() says why it could
// not start (no server installed).

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace audio_test {

// Runs a program with arguments, no shell; its exit status (-1 when it could not start).
inline int RunProgram(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DummyPulseServer {
public:
    DummyPulseServer() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbel-pulse-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            mAbsent = "no temporary folder";
            return;
        }
        mFolder = pattern;
        std::string socket = (mFolder / "native").string();
        std::string runtime = (mFolder / "runtime").string();
        std::vector<std::string> args = {
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--disable-shm=yes",
            "--use-pid-file=no",
            "--load=module-null-sink sink_name=speaker",
            "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
        };
        // Built before the fork: in a process with several threads the child may only make
        // async-signal-safe calls until exec, which rules out allocating.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The old values have to be read before setenv overwrites them.
        mOldServer = Saved("PULSE_SERVER");
        mOldRuntime = Saved("PULSE_RUNTIME_PATH");
        setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        // fork and exec, so the server is told to go when the test process
        // dies without running destructors (a sanitizer halting it).
        pid_t parent = getpid();
        mPid = fork();
        if (mPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, no death signal would come. A changed
            // parent id reveals that, and the child leaves by itself.
            if (getppid() != parent)
                _exit(127);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execvp("pulseaudio", argv.data());
            // _exit skips the exit handlers and stream buffers copied from the test process. The
            // parent's poll then sees the child gone.
            _exit(127);
        }
        if (mPid < 0) {
            mPid = 0;
            mAbsent = "cannot start a process";
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (RunProgram({"pactl", "info"}) != 0) {
            int status = 0;
            // WNOHANG gives 0 while the server runs and its pid once it has ended. That call also
            // reaps it, so mPid is zeroed to keep Kill from signalling a pid that may be reused.
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = 0;
                mAbsent = "pulseaudio is not installed or does not start";
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                // mPid stays set here, so the destructor still ends the silent server.
                mAbsent = "pulseaudio did not answer on its socket";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The server goes before its folder does. The error_code overload reports a failed removal
    // without throwing.
    ~DummyPulseServer() {
        Kill();
        Restore("PULSE_SERVER", mOldServer);
        Restore("PULSE_RUNTIME_PATH", mOldRuntime);
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }
    // Waits until the server has really exited, so a test can use it to see a connection lost. A
    // second call does nothing; the folder and variables stay until destruction.
    void Kill() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
            mPid = 0;
        }
    }
    std::optional<std::string> const& Absent() const { return mAbsent; }
    // A pactl command against this server.
    bool Control(std::vector<std::string> args) {
        args.insert(args.begin(), "pactl");
        return RunProgram(std::move(args)) == 0;
    }

private:
    // Copies the text, since a later setenv may invalidate getenv's pointer. An unset variable
    // gives nullopt, distinct from an empty one, and Restore unsets it again.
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
    pid_t mPid = 0;
    std::optional<std::string> mAbsent;
    std::optional<std::string> mOldServer, mOldRuntime;
};

}  // namespace audio_test
