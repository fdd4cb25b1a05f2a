#pragma once
// An HTTPS server on an ephemeral loopback port for tests of our clients,
// with a throw-away certificate authority made by openssl: its certificate
// for 127.0.0.1, and a second authority that did not sign it. Link
// cpp-httplib to use it.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace orbel::test {

struct TestCertificates {
    std::filesystem::path caFile;       // the authority that signed the server
    std::filesystem::path otherCaFile;  // an authority that did not
    std::filesystem::path certFile;
    std::filesystem::path keyFile;

    // Made once per test program.
    static TestCertificates const& shared() {
        static TempFolder folder("certs");
        static TestCertificates made = make(folder.path());
        return made;
    }

private:
    static void run(std::string const& command) {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("openssl failed: " + command);
    }
    static TestCertificates make(std::filesystem::path const& dir) {
        std::string const d = dir.string() + "/";
        std::string const ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        for (std::string name : {"ca", "other"}) {
            run("openssl req -x509" + ec + " -keyout " + d + name + ".key -out " + d + name +
                ".pem -days 2 -subj /CN=Orbel-test-" + name +
                " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
        }
        run("openssl req" + ec + " -keyout " + d + "server.key -out " + d + "server.csr -subj /CN=127.0.0.1");
        {
            std::ofstream ext(d + "server.ext");
            ext << "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n";
        }
        run("openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
            "ca.key -CAcreateserial -days 2 -out " + d + "server.pem -extfile " + d + "server.ext");
        return {dir / "ca.pem", dir / "other.pem", dir / "server.pem", dir / "server.key"};
    }
};

class LocalHttpsServer {
public:
    using Handler = std::function<void(httplib::Request const&, httplib::Response&)>;

    explicit LocalHttpsServer(Handler handler)
        : mServer(TestCertificates::shared().certFile.c_str(), TestCertificates::shared().keyFile.c_str()),
          mHandler(std::move(handler)) {
        mServer.Get(".*", [this](httplib::Request const& request, httplib::Response& response) {
            {
                std::lock_guard lock(mMutex);
                mTargets.push_back(request.target);
            }
            mHandler(request, response);
        });
        mPort = mServer.bind_to_any_port("127.0.0.1");
        mThread = std::thread([this] { mServer.listen_after_bind(); });
    }
    ~LocalHttpsServer() {
        mStopping = true;
        mServer.stop();
        mThread.join();
    }
    LocalHttpsServer(LocalHttpsServer const&) = delete;
    LocalHttpsServer& operator=(LocalHttpsServer const&) = delete;

    int port() const { return mPort; }
    // "127.0.0.1:<port>".
    std::string host() const { return "127.0.0.1:" + std::to_string(mPort); }
    std::string url(std::string const& target = "/") const { return "https://" + host() + target; }
    // The request targets received so far, in order.
    std::vector<std::string> targets() const {
        std::lock_guard lock(mMutex);
        return mTargets;
    }
    // For handlers that stall: true once the server is going down.
    bool stopping() const { return mStopping; }
    // A handler that holds the reply back until the server stops.
    void stall() const {
        while (!mStopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    httplib::SSLServer mServer;
    Handler mHandler;
    int mPort = -1;
    std::thread mThread;
    std::atomic<bool> mStopping{false};
    mutable std::mutex mMutex;
    std::vector<std::string> mTargets;
};

// A loopback port that refuses connections: bound but never listening, and
// held so no other test takes it meanwhile.
class RefusingPort {
public:
    RefusingPort() : mFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot bind a loopback port");
        mPort = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(mFd); }
    RefusingPort(RefusingPort const&) = delete;
    RefusingPort& operator=(RefusingPort const&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(mPort); }

private:
    int mFd;
    int mPort = 0;
};

}  // namespace orbel::test
