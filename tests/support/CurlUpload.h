#pragma once
// A browser's post of one file through the upload server's form, for the
// tests of the Wi-Fi import.

#include <curl/curl.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace orbel::test {

// Through the form's two fields, at most bytesPerSecond when given; the
// HTTP status, or -1 when the post fails.
inline long CurlUpload(std::string const& url, std::filesystem::path const& file, std::string const& name,
                       long bytesPerSecond = 0) {
    auto discard = +[](char*, std::size_t size, std::size_t n, void*) { return size * n; };
    CURL* curl = curl_easy_init();
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "song");
    curl_mime_filedata(part, file.c_str());
    curl_mime_filename(part, name.c_str());
    part = curl_mime_addpart(form);
    curl_mime_name(part, "transfer");
    curl_mime_data(part, "START TRANSFER", CURL_ZERO_TERMINATED);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    if (bytesPerSecond > 0)
        curl_easy_setopt(curl, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(bytesPerSecond));
    long status = -1;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace orbel::test
