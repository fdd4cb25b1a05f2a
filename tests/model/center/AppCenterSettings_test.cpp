/*
 * Carries the settings through their whole path: values set on the centre and its engine are
 * written as XML, read back by a new centre and compared. Tests that need odd input put their own
 * text in the settings file before loadSettings() runs. Comparison goes through savedValues(),
 * which flattens the centre and engine into one line, so a single changed field shows up along
 * with its neighbours. Once nextRun() has replaced the shared centre, the tests work through the
 * reference it returns and no longer through the rig's centre or engine pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/engine/DspEngine.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/support/CenterRig.h"
#include "platform/files/TestLocale.h"

using model_test::CenterRig;

namespace {

// The adjacent literals join into one string with no spaces or line breaks between elements, since
// the comparison is byte for byte. The three levels are floats with six decimals; the other values
// are whole numbers.
const std::string kDefaultSettings =
    "<settings><digitalDeckMode>0</digitalDeckMode><waveformRectifiedMode>0</waveformRectifiedMode>"
    "<fullAlbumArtworkMode>0</fullAlbumArtworkMode><retainSettingsMode>1</retainSettingsMode>"
    "<autoSleepMode>0</autoSleepMode><backgroundAudioMode>0</backgroundAudioMode>"
    "<engine><levelMic>0.000000</levelMic><levelOut>0.000000</levelOut><levelHP>0.000000</levelHP>"
    "<outputMode>1</outputMode><crossFaderCurve>0</crossFaderCurve><crossFaderCut>0</crossFaderCut>"
    "<crossFaderPlay>0</crossFaderPlay><trackEndMode>0</trackEndMode><autoLevel>0</autoLevel>"
    "<autoBPM>0</autoBPM><inputXSyncMode>0</inputXSyncMode><BPMRange>8</BPMRange><autoPlay>1</autoPlay>"
    "<cueToTheBeat>1</cueToTheBeat><songSwitchWarning>0</songSwitchWarning><tapCorrectBpm>0</tapCorrectBpm>"
    "</engine></settings>";

std::string readFile(const std::string& path) {
    // Binary mode keeps line endings as they are on disk, so a stray newline in the file cannot be
    // altered before the comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeSettings(const std::string& text) {
    // An output stream does not create missing folders, so the folder has to come first. The
    // temporary stream below closes at the end of its statement, which puts the text on disk
    // before a following load.
    SomeFileManagerUtils::createDirectoryAtPath(SomeFileManagerUtils::appPrivatePath());
    std::ofstream(AppCenter::pathForSettings(), std::ios::binary) << text;
}

// A new centre in the same home: what the next run of the application sees.
AppCenter& nextRun() {
    // Dropping the shared centre first makes shared() build a new one, so values can come back
    // only from what was stored and not from memory.
    AppCenter::resetShared();
    return AppCenter::shared();
}

// Every saved value, as the centre and the engine answer them.
std::string savedValues(const AppCenter& c) {
    // The order is that of the XML: six values of the centre, a bar, then sixteen of the engine.
    // std::to_string gives floats six decimals, so a level of 3 reads as 3.000000.
    const AppEngine& e = *c.engine();
    return std::to_string(c.digitalDeckMode()) + " " + std::to_string(c.waveformRectifiedMode()) + " " +
           std::to_string(c.fullAlbumArtworkMode()) + " " + std::to_string(c.retainSettingsMode()) + " " +
           std::to_string(c.autoSleepMode()) + " " + std::to_string(c.backgroundAudioMode()) + " | " +
           std::to_string(e.levelMic()) + " " + std::to_string(e.levelOut()) + " " + std::to_string(e.levelHP()) + " " +
           std::to_string(e.outputMode()) + " " + std::to_string(e.crossFaderCurve()) + " " +
           std::to_string(e.crossFaderCut()) + " " + std::to_string(e.crossFaderPlay()) + " " +
           std::to_string(e.trackEndMode()) + " " + std::to_string(e.autoLevel()) + " " + std::to_string(e.autoBPM()) +
           " " + std::to_string(e.inputXSyncMode()) + " " + std::to_string(e.BPMRange()) + " " +
           std::to_string(e.autoPlay()) + " " + std::to_string(e.cueToTheBeat()) + " " +
           std::to_string(e.songSwitchWarning()) + " " + std::to_string(e.tapCorrectBpm());
}

// The values that are not zero are retainSettingsMode, outputMode, the BPMRange of 8, autoPlay and
// cueToTheBeat.
const std::string kDefaultValues = "0 0 0 1 0 0 | 0.000000 0.000000 0.000000 1 0 0 0 0 0 0 0 8 1 1 0 0";

}  // namespace

TEST(AppCenterSettings, TheDefaultFileIsOneLineByteForByteAlsoUnderACommaLocale) {
    CenterRig r;
    r.center->saveSettings();
    EXPECT_EQ(readFile(AppCenter::pathForSettings()), kDefaultSettings);
    EXPECT_NE(kDefaultSettings.find("<autoPlay>1</autoPlay>"), std::string::npos);
    // Ten characters for the opening tag, one digit and eleven for the closing tag.
    EXPECT_EQ(std::string("<autoPlay>1</autoPlay>").size(), 22u);

    orbel::test::CommaDecimalLocale comma(r.rig.home.path());
    // The locale may not be installed on the machine. The default file has been checked by then,
    // and a failure there is still reported.
    if (!comma.available())
        GTEST_SKIP() << comma.skipReason();
    r.engine->setLevelOut(-15.0f);
    const std::string xml = r.center->xmlSaveSettings();
    EXPECT_NE(xml.find("<levelMic>0.000000</levelMic>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<levelOut>-15.000000</levelOut>"), std::string::npos) << xml;
    // Reading is the other half: a parser that followed the comma locale would stop at the point
    // and give -1 instead of -1.5.
    writeSettings("<settings><engine><levelHP>-1.5</levelHP></engine></settings>");
    r.center->loadSettings();
    EXPECT_EQ(r.engine->levelHP(), -1.5f);
}

TEST(AppCenterSettings, SaveThenLoadGivesEveryValueBackButTheCrossfaderAndTheMicSwitch) {
    CenterRig r;
    AppCenter& c = *r.center;
    AppEngine& e = *r.engine;
    // Each value set here and on the engine below differs from its default, so a field lost in
    // saving or loading shows. Only retainSettingsMode stays at 1, because 0 would stop the load
    // from applying the rest.
    c.setDigitalDeckMode(1);
    c.setWaveformRectifiedMode(1);
    c.setFullAlbumArtworkMode(1);
    c.setAutoSleepMode(2);
    c.setBackgroundAudioMode(1);
    e.setLevelMic(-15.0f);
    e.setLevelOut(3.5f);
    e.setLevelHP(15.0f);
    e.setOutputMode(0);
    e.setCrossFaderCurve(2);
    e.setCrossFaderCut(1);
    e.setCrossFaderPlay(1);
    e.setTrackEndMode(2);
    e.setAutoLevel(1);
    e.setAutoBPM(1);
    e.setInputXSyncMode(1);
    e.setBPMRange(16);
    e.setAutoPlay(0);
    e.setCueToTheBeat(0);
    e.setSongSwitchWarning(1);
    e.setTapCorrectBpm(1);
    // These two are moved off 0.5 and 0 but are not part of the file, so the next run must show
    // 0.5 and 0 again.
    e.setCrossfade(0.2f);
    e.setEnableBuiltInMic(1);
    const std::string before = savedValues(c);
    c.saveSettings();

    AppCenter& next = nextRun();
    // Loading has to reach past the stored fields: a BPMRange of 16 must arrive at the deck as a
    // pitch range of 16 / 100 = 0.16.
    next.loadSettings();
    EXPECT_EQ(savedValues(next), before);
    EXPECT_EQ(next.engine()->crossfade(), 0.5f);
    EXPECT_EQ(next.engine()->enableBuiltInMic(), 0);
    // Loaded through the setters, so the engine has them too.
    EXPECT_FLOAT_EQ(next.engine()->trackA()->pitchRange(), 0.16f);
    EXPECT_EQ(next.engine()->getDspEngine()->mMixer.mOutputMode, 0);
    EXPECT_EQ(next.engine()->getDspEngine()->mMixer.mCrossfadeCurve, 2);
    // A new centre disables the idle timer, so finding it enabled shows that the loaded
    // autoSleepMode of 2 was applied.
    EXPECT_EQ(r.rig.idleTimer->disabled(), false);
}

TEST(AppCenterSettings, RetainSettingsModeZeroAppliesNothingElseAndItsAbsenceAppliesTheRest) {
    CenterRig r;
    writeSettings(
        "<settings><digitalDeckMode>1</digitalDeckMode><retainSettingsMode>0</retainSettingsMode>"
        "<engine><BPMRange>20</BPMRange></engine></settings>");
    r.center->loadSettings();
    // digitalDeckMode stands before the flag in the file and still stays 0, so the flag is looked
    // up before other values are applied. The flag itself is taken over, hence the fourth 0.
    EXPECT_EQ(savedValues(*r.center), "0 0 0 0 0 0 | 0.000000 0.000000 0.000000 1 0 0 0 0 0 0 0 8 1 1 0 0");

    writeSettings(
        "<settings><engine><BPMRange>20</BPMRange><autoPlay></autoPlay><cueToTheBeat/></engine>"
        "<digitalDeckMode>1</digitalDeckMode></settings>");
    // A new centre is needed because the first load left retainSettingsMode at 0. Here the file
    // does not name it, so it keeps the default 1 and the rest applies.
    AppCenter& next = nextRun();
    next.loadSettings();
    // Empty elements keep their values; order in the file does not matter.
    EXPECT_EQ(savedValues(next), "1 0 0 1 0 0 | 0.000000 0.000000 0.000000 1 0 0 0 0 0 0 0 20 1 1 0 0");
}

// Bad files give the defaults, or what could be read before the fault.
TEST(AppCenterSettings, BrokenFilesLeaveDefaultsOrWhatParsed) {
    // The nested elements are never closed, so the one value before them must survive both the
    // depth and the sudden end.
    const std::string deep = "<settings><digitalDeckMode>1</digitalDeckMode>" + [] {
        std::string nest;
        for (int i = 0; i < 300; ++i)
            nest += "<a>";
        return nest;
    }();
    // Numbers are read as far as they make sense: "12abc" gives 12, while "abc" gives 0 and so
    // replaces the default outputMode of 1. Levels must also be finite: 1e40 is beyond the largest
    // float, about 3.4e38, and is refused like nan and inf.
    struct Case {
        std::string name, text, values;
    } cases[] = {
        {"missing", "", kDefaultValues},
        {"empty", "", kDefaultValues},
        {"not XML", "\x01\xff garbage {", kDefaultValues},
        {"cut midway",  // the reader keeps the text it had read
         "<settings><digitalDeckMode>1</digitalDeckMode><engine><levelMic>3.000000</levelMic><levelOut>2.0",
         "1 0 0 1 0 0 | 3.000000 2.000000 0.000000 1 0 0 0 0 0 0 0 8 1 1 0 0"},
        {"cut in a tag", "<settings><digitalDeckMode>1</digitalDeckMode><engine><levelMic>3.0</lev",
         "1 0 0 1 0 0 | 3.000000 0.000000 0.000000 1 0 0 0 0 0 0 0 8 1 1 0 0"},
        {"words and trailing letters",
         "<settings><engine><outputMode>abc</outputMode><BPMRange>12abc</BPMRange></engine></settings>",
         "0 0 0 1 0 0 | 0.000000 0.000000 0.000000 0 0 0 0 0 0 0 0 12 1 1 0 0"},
        {"levels that are not finite",
         "<settings><engine><levelMic>nan</levelMic><levelOut>inf</levelOut><levelHP>1e40</levelHP>"
         "</engine></settings>",
         kDefaultValues},
        {"300 deep", deep, "1 0 0 1 0 0 | 0.000000 0.000000 0.000000 1 0 0 0 0 0 0 0 8 1 1 0 0"},
    };
    for (const Case& c : cases) {
        CenterRig r;
        // "missing" and "empty" have the same text; only this test separates no file from a file
        // of zero length.
        if (c.name != "missing")
            writeSettings(c.text);
        r.center->loadSettings();
        EXPECT_EQ(savedValues(*r.center), c.values) << c.name;
        const DspEngine& dsp = *r.engine->getDspEngine();
        // The gains are derived from the levels, and one that is not finite would spoil the
        // samples multiplied by it, so the mixer's own values are checked too.
        for (float gain : {dsp.mInputLevel.mLevel.load(), dsp.mMixer.mLevelAdjustMain.mLevel.load(),
                           dsp.mMixer.mLevelAdjustHP.mLevel.load()})
            EXPECT_TRUE(std::isfinite(gain)) << c.name;
    }
}

TEST(AppCenterSettings, AZeroRangeFromTheFileShowsTheSliderInTheMiddle) {
    CenterRig r;
    writeSettings("<settings><engine><BPMRange>0</BPMRange></engine></settings>");
    r.center->loadSettings();
    AppEngineDeck& deck = r.deckA();
    EXPECT_EQ(deck.pitchRange(), 0.0f);
    // The pitch is 0.05 above normal, and measuring that against a range of 0 would be a division
    // by zero. The answer has to be 0, the middle.
    deck.setPitch(1.05f);
    EXPECT_EQ(deck.pitchInRange(), 0.0f);
}

TEST(AppCenterSettings, AGarbageDefaultsFileReadsAsAFreshStore) {
    // The change runs before the centre is created, so the centre meets the damaged file at its
    // start.
    CenterRig r(true, [](model_test::ModelRig& rig) {
        std::filesystem::create_directories(rig.userDefaults->file().parent_path());
        std::ofstream(rig.userDefaults->file()) << "<plist><dict><key>BadAppTermination</key>";
        // The store is opened again on the same path so that it reads the text just written.
        rig.userDefaults = std::make_shared<platform::UserDefaults>(rig.userDefaults->file());
    });
    // The file ends after the key, before a value, so the key counts as absent and the last run as
    // well ended.
    EXPECT_TRUE(r.center->hadLastAppGoodTermination());
    EXPECT_FALSE(AppCenter::viewLockMode());
}
