#pragma once
// A file size limit in place of a full disk: writes past it fail with EFBIG,
// for every file of the process, until the scope ends.

#include <signal.h>
#include <sys/resource.h>

namespace orbel::test {

class SmallDisk {
public:
    explicit SmallDisk(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &mOldAction);
        getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit small = mSaved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallDisk() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        sigaction(SIGXFSZ, &mOldAction, nullptr);
    }
    SmallDisk(SmallDisk const&) = delete;
    SmallDisk& operator=(SmallDisk const&) = delete;

private:
    rlimit mSaved{};
    struct sigaction mOldAction {};
};

}  // namespace orbel::test
