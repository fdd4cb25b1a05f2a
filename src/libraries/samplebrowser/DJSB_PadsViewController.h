#pragma once
// The browser's list of the nine pads of one bank. Choosing a pad opens the
// categories to pick its sample; when the sample comes back the pad takes a
// copy half a second later and its row blinks. The opened pad's row stays
// selected under the upper screens, reloads included, so the sample goes to
// the pad the user opened.

#include "libraries/samplebrowser/DJSB_BrowserScreen.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>

class DJSamplesBank;
class DJSamplesEntry;
class NXTimer;

class DJSB_PadsViewController : public DJSB_BrowserScreen,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
public:
    using TableView = platform::ui::TableView;
    using IndexPath = platform::ui::IndexPath;
    static constexpr double kAssignDelay = 0.5;
    static constexpr double kBlinkInterval = 0.1;
    static constexpr int kBlinkPhases = 5;
    static constexpr platform::ui::Color kFilledText{0, 0, 0, 1};
    static constexpr platform::ui::Color kEmptyText{1.f / 3, 1.f / 3, 1.f / 3, 1};

    using DJSB_BrowserScreen::DJSB_BrowserScreen;
    ~DJSB_PadsViewController() override;

    void setBank(std::shared_ptr<DJSamplesBank> const& bank);
    std::shared_ptr<DJSamplesBank> bank() const { return bank_.lock(); }
    void assignSampleToCurrentPad(std::shared_ptr<DJSamplesEntry> entry);
    void delayedAssignToCurrentPath(std::shared_ptr<DJSamplesEntry> const& entry);
    // A write still waiting for its delay is done now (the browser closes).
    void performPendingAssign();
    bool hasPendingAssign() const { return pendingEntry_ != nullptr; }
    void blinkTick();
    void stopBlink();
    using DJSB_BrowserScreen::onBack;
    void onBack() override;
    // Reloads the rows, keeping the opened pad's row selected.
    void reloadList();
    // The pad the user opened, else none.
    std::optional<int> openedPad() const { return openedPad_; }

    int tableViewNumberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                                IndexPath path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) override;
    int tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath) override;

    std::shared_ptr<NXTimer> const& blinkTimer() const { return blinkTimer_; }
    int blinkPhase() const { return blinkPhase_; }
    std::optional<IndexPath> blinkSelect() const { return blinkSelect_; }

private:
    void selectRow(std::optional<int> row);

    std::weak_ptr<DJSamplesBank> bank_;
    std::shared_ptr<NXTimer> blinkTimer_;
    int blinkPhase_ = 0;
    std::optional<IndexPath> blinkSelect_;
    std::optional<int> openedPad_;
    std::shared_ptr<DJSamplesEntry> pendingEntry_;
    std::shared_ptr<platform::runloop::Timer> pendingTimer_;
};
