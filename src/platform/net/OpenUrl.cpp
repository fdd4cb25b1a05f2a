/*
 * Checks that an address is plain http or https, then starts the desktop's opener on it as a child
 * process. OpenUrl() refuses before anything is spawned, and a detached thread collects the
 * child's exit status so that the caller does not wait.
 */
#include "platform/net/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cctype>
#include <string>
#include <thread>

extern char** environ;

namespace platform::net {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is folded, so the prefix must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return false;
    for (char c : url) {
        // Without the cast a UTF-8 byte such as 0xC3 could be negative and fail the test below
        // 0x20.
        auto const u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

int StartProgram(std::vector<std::string> args) {
    if (args.empty())
        return -1;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper gets none of our sockets or files.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The spawn call returns an error number, 0 for success, rather than setting errno.
    int const failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

bool OpenUrl(std::string_view url) {
    if (!IsWebAddress(url))
        return false;
    pid_t const pid = StartProgram({"xdg-open", std::string(url)});
    if (pid < 0)
        return false;
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform::net
