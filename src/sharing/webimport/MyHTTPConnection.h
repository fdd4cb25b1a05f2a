#pragma once
// The upload server's connection: the upload page, and each posted form's
// file part written into songs/ of the web root, announced through the
// notification centre as it goes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HTTPConnection.h"
#include "sharing/webimport/UploadMultipart.h"

namespace sharing::webimport {

inline constexpr char kUploadStarted[] = "UploadStarted";
inline constexpr char kUploadPercentage[] = "UploadPercentage";  // object: the percentage
inline constexpr char kUploadEnded[] = "UploadEnded";
inline constexpr char kUploadSuccessful[] = "UploadSuccessful";  // object: the file's full path
inline constexpr char kNewFileUploaded[] = "NewFileUploaded";
// An upload was refused or lost; object: the sentence for the user.
inline constexpr char kUploadFailed[] = "UploadFailed";

// The user default that caps one upload, in bytes.
inline constexpr char kUploadLimitKey[] = "webImportUploadLimit";
inline constexpr std::uint64_t kDefaultUploadLimit = 512ull << 20;

class MyHTTPConnection final : public platform::net::HTTPConnection, private UploadMultipart::Sink {
public:
    // The five files the web root serves; nothing else there is sent.
    static bool isServedName(std::string const& name);

    MyHTTPConnection();
    ~MyHTTPConnection() override;

    bool supportsMethodAtPath(std::string const& method, std::string const& path) override;
    bool prepareForBodyWithSize(std::uint64_t size) override;
    void processBodyData(std::span<const std::uint8_t> piece) override;
    std::unique_ptr<platform::net::HTTPResponse> httpResponseForMethodURI(std::string const& method,
                                                                          std::string const& path) override;
    void requestDidNotComplete() override;

    // The page, with a line saying what went wrong when error is set.
    std::string buildIndexPage(std::optional<std::string> const& error = std::nullopt);
    std::filesystem::path pathHtmlInResLocalized(std::string const& base);
    std::string currentAppleLanguage();
    std::string getUploadFormHTML();
    std::string getSubmitButtonHTML();
    // songs/ of the web root, made again when missing; ends in "/".
    std::string getSongsPath();
    void notifyNewFileUpload();
    void notifyProgressUpload();

    float fileUploadPercent() const { return mFileUploadPercent; }

private:
    bool partBegins(std::vector<std::string> const& lines) override;
    bool partData(std::span<const std::uint8_t> bytes) override;
    void refuse(std::string message);
    void dropFile();
    void post(char const* name);
    void resetBody();

    std::unique_ptr<UploadMultipart> mMultipart;
    bool mBodyBegun = false;
    bool mPostHeaderOK = false;
    bool mUploadStarted = false;
    bool mCheckUpload = false;
    float mFileUploadPercent = 0;
    std::string mUploadingFileName;
    int mFile = -1;
    std::filesystem::path mTemporary;
    std::optional<std::string> mError;  // the upload was refused or failed
};

}  // namespace sharing::webimport
