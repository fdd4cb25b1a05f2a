#pragma once
// One connection of the download server: reads its request head, queues one
// reply (a page, an error or a file), writes it as the socket takes it and
// closes the connection.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Streams.h"
#include "platform/runloop/RunLoop.h"

namespace sharing::webexport {

class FennHttpServerSession final : public platform::net::StreamDelegate {
public:
    static constexpr std::int64_t kFilePiece = 100000;
    static constexpr double kIdleSeconds = 30.0;

    // Reads the five page templates.
    FennHttpServerSession();
    ~FennHttpServerSession() override;
    FennHttpServerSession(FennHttpServerSession const&) = delete;
    FennHttpServerSession& operator=(FennHttpServerSession const&) = delete;

    void initInputStreamOutputStreamSendFiles(std::shared_ptr<platform::net::InputStream> input,
                                              std::shared_ptr<platform::net::OutputStream> output,
                                              std::string const& path);
    void streamHandleEvent(platform::net::Stream& stream, platform::net::StreamEvent event) override;
    void handleInputEvent(platform::net::StreamEvent event);
    void handleOutputEvent(platform::net::StreamEvent event);
    void handleInputHasBytes();
    void handleOutputHasSpace();
    void closeconnections();

    void sendPage();
    void sendFile(std::string const& path, int fd);
    // Page body and its status (200, or 500 when attributes cannot be read).
    std::string singleFileHTML(int& status) const;
    std::string multipleFileHTML(int& status) const;

    void sendAppendPrepare();
    void sendAppendData(std::string_view bytes);

    bool streamsOpened() const { return mStreamsOpened; }
    // Called once when the connection has closed, so the server can let go.
    void setOnClosed(std::function<void()> fn) { mOnClosed = std::move(fn); }
    // Sizes of the file pieces written so far, for tests.
    std::vector<long> const& filePieces() const { return mFilePieces; }

    // Our reply heads.
    static std::string StatusReply(int status, std::string const& body);
    static std::string FileHeader(std::string const& contentType, std::int64_t length);
    static std::string ContentTypeForPath(std::string const& path);

private:
    void answer();
    void reply(int status, std::string const& body);
    std::optional<int> openServable(std::string const& path) const;
    std::string pageHeader() const;
    void touch();

    bool mStreamsOpened = false;
    std::shared_ptr<platform::net::InputStream> mIstream;
    std::shared_ptr<platform::net::OutputStream> mOstream;
    bool mHasSpace = false;
    bool mAnswered = false;
    std::string mRequest;
    std::unique_ptr<std::string> mSendData;
    std::int64_t mSendPos = 0;
    int mSendFile = -1;
    std::int64_t mSendFilePos = 0;
    std::int64_t mSendFileLength = 0;
    std::string mRootDirectoryPath;
    std::string mHtmlPageHeader, mHtmlPageFooter, mHtmlTableHeader, mHtmlTableFooter, mHtmlRowFormat;
    std::filesystem::path mResources;
    std::shared_ptr<platform::runloop::Timer> mIdle;
    std::function<void()> mOnClosed;
    std::vector<long> mFilePieces;
    std::vector<std::uint8_t> mPiece;
};

}  // namespace sharing::webexport
