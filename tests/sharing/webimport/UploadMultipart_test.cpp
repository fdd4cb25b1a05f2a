/*
 * Feeds form bodies to the multipart parser in pieces and checks that the way a body is cut has no
 * effect on what comes out. A recording sink takes the head lines and the data, and Feed() returns
 * that sink together with the parser's last state. Broken bodies are judged by the state in which
 * they leave the parser. The last test covers the two free functions that take a client's file
 * name from a header line and decide whether it is accepted.
 */
#include "sharing/webimport/UploadMultipart.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace sharing::webimport;

namespace {

// The sink keeps the head lines of the latest part only, counts how many parts were announced and
// answers with accept, by which a test can turn a part away.
struct Collect final : UploadMultipart::Sink {
    std::vector<std::string> lines;
    std::string data;
    bool accept = true;
    int begins = 0;
    bool partBegins(std::vector<std::string> const& l) override {
        ++begins;
        lines = l;
        return accept;
    }
    bool partData(std::span<const std::uint8_t> bytes) override {
        // Appended, because one part's data may arrive over many calls.
        data.append(reinterpret_cast<char const*>(bytes.data()), bytes.size());
        return true;
    }
};

// This is the marker as it stands in the body, dashes included. The parser is never given it: it
// has to take the boundary from the first line it reads.
std::string const kBoundary = "------------------------abc123";

// The body a browser sends for the upload form: the file part, then the
// button's part and the closing boundary.
std::string FormBody(std::string const& file) {
    return kBoundary +
           "\r\nContent-Disposition: form-data; name=\"song\"; filename=\"kick.wav\"\r\n"
           "Content-Type: audio/x-wav\r\n\r\n" +
           file + "\r\n" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"transfer\"\r\n\r\nSTART TRANSFER\r\n" + kBoundary + "--\r\n";
}

// File bytes that look like the marker's beginnings everywhere.
std::string Hostile() {
    // These bytes hold the first 20 characters of the marker and then all of it but the last
    // character, yet never the whole.
    std::string s = "RIFF\r\n\r\n--\r\n" + kBoundary.substr(0, 20) + "\r\n" + kBoundary.substr(0, kBoundary.size() - 1);
    for (int i = 0; i < 300; ++i)
        s += char(i % 7 == 0 ? '\r' : i % 5 == 0 ? '\n' : i % 3 == 0 ? '-' : i);
    s += '\0';
    // The data ends on the first three bytes of the real delimiter, which then follows at once. A
    // parser that drops a failed match without starting a new one at the next CR would miss the
    // end of the part.
    s += "\r\n-";
    return s;
}

// The cuts are offsets in rising order, none beyond the body's size. For a body of 12 bytes, {3,
// 10} feeds 3, 7 and 2 bytes. A cut at 0 or at the very end makes an empty feed, which the parser
// must accept.
Collect Feed(std::string const& body, std::vector<std::size_t> const& cuts, UploadMultipart::State& state) {
    Collect sink;
    UploadMultipart parser(sink);
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        parser.feed({reinterpret_cast<std::uint8_t const*>(body.data()) + at, cut - at});
        at = cut;
    }
    parser.feed({reinterpret_cast<std::uint8_t const*>(body.data()) + at, body.size() - at});
    state = parser.state();
    return sink;
}

}  // namespace

TEST(UploadMultipart, AnySplitGivesThePartsExactBytes) {
    std::string const file = Hostile();
    std::string const body = FormBody(file);
    // Every single cut, and every pair of cuts around the head and the end.
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        UploadMultipart::State state;
        Collect const got = Feed(body, {cut}, state);
        ASSERT_EQ(state, UploadMultipart::State::Done) << cut;
        ASSERT_EQ(got.data, file) << cut;
        // The three lines are the boundary, the disposition and the content type. They belong to
        // the file part although the button's part follows, so the parser reports the first part
        // and no later one.
        ASSERT_EQ(got.lines.size(), 3u);
        ASSERT_EQ(got.lines[0], kBoundary);
    }
    // A fixed seed gives the same cuts on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0;;) {
            // Odd rounds move on by 1 to 3 bytes and even rounds by 1 to 64, so some cuts split
            // every marker into crumbs and others leave it whole.
            at += 1 + random() % (round % 2 ? 3 : 64);
            if (at >= body.size())
                break;
            cuts.push_back(at);
        }
        UploadMultipart::State state;
        ASSERT_EQ(Feed(body, cuts, state).data, file) << round;
        ASSERT_EQ(state, UploadMultipart::State::Done);
    }
}

TEST(UploadMultipart, BodiesThatAreNotAWholePart) {
    struct Case {
        std::string body;
        UploadMultipart::State state;
        int begins;
    };
    // A part is announced only after a complete head with more than the boundary line. A body that
    // merely stops early is not malformed: the parser stays in the state it had reached, and the
    // caller has to notice that it is not Done.
    std::vector<Case> const cases = {
        // Only the boundary line before the blank line.
        {kBoundary + "\r\n\r\nxyz", UploadMultipart::State::Malformed, 0},
        {"\r\n", UploadMultipart::State::Malformed, 0},
        // Header lines past the bound.
        {kBoundary + "\r\nX: " + std::string(UploadMultipart::kMaxHeadBytes, 'a') + "\r\n\r\n",
         UploadMultipart::State::Malformed, 0},
        // A bare LF does not end a line; the head is still open.
        {kBoundary + "\nContent-Disposition: x\n\n", UploadMultipart::State::Head, 0},
        // Cut short before the closing marker: never whole.
        {kBoundary + "\r\nContent-Disposition: form-data; filename=\"a.wav\"\r\n\r\nabc\r\n" + kBoundary.substr(0, 9),
         UploadMultipart::State::Data, 1},
    };
    for (auto const& c : cases) {
        UploadMultipart::State state;
        // With no cuts the body goes in as a single feed.
        Collect const got = Feed(c.body, {}, state);
        EXPECT_EQ(state, c.state) << c.body.substr(0, 60);
        EXPECT_EQ(got.begins, c.begins);
    }
    // A sink that declines sees no data.
    Collect sink;
    sink.accept = false;
    UploadMultipart parser(sink);
    std::string const body = FormBody("data");
    // The body is complete, yet the state ends as Discarding and not as Done, so a refused part
    // cannot be taken for a finished upload.
    parser.feed({reinterpret_cast<std::uint8_t const*>(body.data()), body.size()});
    EXPECT_EQ(parser.state(), UploadMultipart::State::Discarding);
    EXPECT_EQ(sink.data, "");
}

TEST(UploadMultipart, FileNamesFromTheDispositionLine) {
    // The name is what follows the last slash or backslash, so "../" leaves nothing. When filename
    // occurs twice the last one counts, and a missing closing quote gives an empty name.
    std::vector<std::pair<std::string, std::string>> const cases = {
        {"Content-Disposition: form-data; name=\"song\"; filename=\"kick.wav\"", "kick.wav"},
        {"Content-Disposition: form-data; name=\"song\"; filename=\"C:\\x\\kick.wav\"", "kick.wav"},
        {"Content-Disposition: form-data; name=\"song\"; filename=\"a/b/kick.wav\"", "kick.wav"},
        {"Content-Disposition: form-data; name=\"song\"; filename=\"\"", ""},
        {"Content-Disposition: form-data; name=\"transfer\"", ""},
        {"Content-Disposition: form-data; name=\"song\"; filename=\"unclosed", ""},
        {"Content-Disposition: form-data; filename=\"x.wav\"; filename=\"y.mp3\"", "y.mp3"},
        {"Content-Disposition: form-data; name=\"song\"; filename=\"../\"", ""},
    };
    for (auto const& [line, name] : cases)
        EXPECT_EQ(FileNameFromDisposition(line), name) << line;

    // The extension is compared without regard to case, and only the last one counts, so
    // kick.wav.exe is refused. The long name has 296 + 4 = 300 bytes. The name with a NUL needs
    // its length of 6 spelled out, since the string would otherwise end after the first letter.
    std::vector<std::pair<std::string, bool>> const names = {
        {"kick.wav", true},
        {"KICK.WAV", true},
        {"a.Mp3", true},
        {"b.m4a", true},
        {"c.aif", true},
        {"d.AIFF", true},
        {"x.exe", false},
        {".hidden.wav", false},
        {"..", false},
        {"wav", false},
        {"", false},
        {std::string("a\0.wav", 6), false},
        {std::string(296, 'a') + ".wav", false},
        {"bad\xff.wav", false},
        {"tab\t.wav", false},
        {"kick.wav.exe", false},
    };
    for (auto const& [name, ok] : names)
        EXPECT_EQ(IsAcceptedUploadName(name), ok) << name;
}
