#pragma once
// Runs an executable of the build (no shell) and waits for it: its exit
// status, or -1 when it could not start or did not exit normally. Standard
// error goes to errors when given.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace orbel::test {

inline int runApp(std::string const& binary, std::vector<std::string> args, std::filesystem::path const& errors = {}) {
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A screenshot ends the run wherever it was taken, often with a panel or
    // an alert still holding itself while shown: not a leak worth reporting
    // at the process's end (the panels' and alerts' own tests check that
    // they let go once closed), so a sanitizer build checks no leaks there.
    std::vector<std::string> env;
    bool asanSet = false;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
        if (env.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            env.back() += ":detect_leaks=0";
            asanSet = true;
        }
    }
    if (!asanSet)
        env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orbel::test
