// The samples screen's export to the shared folder and its import alert:
// the Wi-Fi check and two uploads of one name through the real dialog.
#include "SampleScreensRig.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextView.h"
#include "sharing/importpanel/WiFiImportViewController.h"
#include "sharing/server/ReachabilityAlerts.h"
#include "support/FileText.h"

#include "support/CurlUpload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using library_test::SampleScreensRig;
using sharing::importpanel::WiFiImportViewController;
namespace fs = std::filesystem;

namespace {

using orbel::test::CurlUpload;

// Presses the button of that title on the topmost question.
bool press(std::string const& title) {
    // Gives false both when no question is showing and when none of its buttons has the title, so
    // callers assert the result to tell a missing alert from a pressed one.
    auto showing = platform::ui::QuestionView::showing();
    if (showing.empty())
        return false;
    auto const& titles = showing.back()->buttonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == title) {
            // Returns straight after the press, so neither the titles nor the index is used once
            // the question has been answered.
            showing.back()->pressButtonAtIndex(int(i));
            return true;
        }
    return false;
}

struct ImportRig : SampleScreensRig {
    // Opened on the Recordings samples of the three user banks' home.
    explicit ImportRig(std::string const& networkInterface) : SampleScreensRig(library_test::seedThreeUserBanks) {
        // Port 0 is the usual way to let the system pick a free port; the test takes the real
        // address from the dialog. The default is shared by the whole process, so the destructor
        // puts kPort back.
        WiFiImportViewController::setDefaultPort(0);
        platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::Value(networkInterface),
                                                                       "networkInterface");
        // Pad index 3 is pad 4, which holds Rec 1, so the browser opens on the Recordings
        // category. The interface is set before this.
        open(0, 3);
    }
    // Runs before the base rig is taken down, while the screens still exist. The dialog is closed
    // and given time to go before the shared port and interface settings are restored for later
    // tests.
    ~ImportRig() {
        if (auto d = dialog())
            d->close();
        step(0.6);
        WiFiImportViewController::setDefaultPort(sharing::webimport::WebImport::kPort);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("networkInterface");
    }
    std::shared_ptr<WiFiImportViewController> dialog() const {
        for (auto const& v : samples().view()->subviews())
            if (auto d = std::dynamic_pointer_cast<WiFiImportViewController>(v->viewController()))
                return d;
        return nullptr;
    }
    // The import alert's Wi-Fi choice.
    void chooseWiFi() {
        rig().tapCentre(*samples().addSampleButton());
        step(0.1);
        // A failing ASSERT leaves this helper only, not the test that called it, so each caller
        // checks for the dialog itself.
        ASSERT_EQ(alertMessages(), std::vector<std::string>{"Import Audio Sample"});
        EXPECT_EQ(platform::ui::QuestionView::showing().back()->buttonTitles(),
                  (std::vector<std::string>{"Cancel", "File Sharing", "Wi-Fi"}));
        ASSERT_TRUE(press("Wi-Fi"));
        step(0.3);
    }
    ImportRig& rig() { return *this; }
    // Runs fn on a thread while the main loop is pumped here.
    long whilePumping(std::function<long()> const& fn) {
        // fn blocks on a thread of its own while this one runs the due work. Called directly, it
        // would hold up the main loop until it returned.
        std::atomic<bool> finished{false};
        // A plain long is enough: the thread writes it before setting finished, and it is read
        // only after the join.
        long result = -1;
        std::thread t([&] {
            result = fn();
            finished = true;
        });
        // The limit ends the pumping, not fn. The join still waits for fn to return, because the
        // thread uses locals of this call by reference.
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished && std::chrono::steady_clock::now() < end)
            if (platform::runloop::RunLoop::main().runDue() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.join();
        // Runs whatever was queued between the last pass of the loop and the end of the thread, so
        // the checks that follow see its effects.
        platform::runloop::RunLoop::main().runDue();
        return result;
    }
};

}  // namespace

TEST(DJSB_SamplesViewController, ExportByFileSharingPutsTheFileInDocumentsAndClearsTheSelection) {
    SampleScreensRig rig;
    auto& s = rig.openOnHits();
    // The row's export button is used in edit mode, so the toggle and its 0.3 seconds come first.
    rig.tapCentre(*s.editToggle());
    rig.step(0.3);
    rig.tapControl(*rig.row(0)->exportButton());
    ASSERT_TRUE(press("File Sharing"));
    rig.step(0.5);
    EXPECT_EQ(orbel::test::readAll(rig.documents() / "kick.wav"), orbel::test::readAll(rig.userFolder() / "kick.wav"));
    EXPECT_EQ(s.list()->selected(), -1);
}

TEST(DJSB_SamplesViewController, WiFiImportWithoutANetworkShowsTheWiFiAlertAndNoDialog) {
    ImportRig rig("no-such-interface0");
    rig.chooseWiFi();
    // Two kinds of alert are told apart here: the service holds the message about the network,
    // while alertMessages lists the platform's questions, empty again once "Wi-Fi" was pressed.
    auto const& told = rig.shell.rig.alerts->showing();  // the application's alert service
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, ReachabilityAlerts::kNotConnectedText);
    EXPECT_TRUE(rig.alertMessages().empty());
    EXPECT_FALSE(rig.dialog());
}

TEST(DJSB_SamplesViewController, TwoWiFiUploadsOfOneNameBecomeTwoSamples) {
    ImportRig rig("lo");
    rig.chooseWiFi();
    auto dialog = rig.dialog();
    ASSERT_TRUE(dialog);
    std::string const url = dialog->connectUrl()->text() + "/";
    // The file to send lies beside Documents rather than in it, so a copy found in the user folder
    // can only have come through the upload.
    fs::path const kick = fs::path(rig.documents()).parent_path() / "picked" / "kick.wav";
    fs::create_directories(kick.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the first upload reads it. The content need not be playable, as only its bytes are
    // compared.
    std::ofstream(kick, std::ios::binary) << "RIFF and the rest of a kick";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rig.whilePumping([&] { return CurlUpload(url, kick, "kick.wav"); }), 200);
    auto const& samples = rig.database().getCategoriesGroupTypeUser(true).findNamed("Recordings")->samples();
    // Recordings starts with Rec 1 and Rec 2, so the two uploads land at indexes 2 and 3, and the
    // second has to take a new name.
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[2]->fileName(), "kick.wav");
    EXPECT_EQ(samples[3]->fileName(), "kick copy 1.wav");
    for (auto const* name : {"kick.wav", "kick copy 1.wav"})
        EXPECT_EQ(orbel::test::readAll(rig.userFolder() / name), orbel::test::readAll(kick)) << name;
    ASSERT_EQ(dialog->pathsList().size(), 2u);
    // Both uploads went through this folder, and its being empty shows that they were moved on
    // rather than copied.
    EXPECT_TRUE(fs::is_empty(fs::path(dialog->pathsList()[0]).parent_path())) << "songs/ ends empty";
    EXPECT_EQ(rig.samples().list()->count(), 4);
    EXPECT_EQ(rig.samples().list()->selected(), 3);
    EXPECT_TRUE(rig.dialog()) << "the dialog stays for further files";
}
