#pragma once
// In-app modal questions: a panel of buttons over the dimmed window. While
// one shows, it takes every touch of the window; the touches already down
// are cancelled when it appears. Several stack, the last shown on top. The
// platform holds each one while it shows; the delegate is not owned.
// Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class QuestionView;

class QuestionViewDelegate {
public:
    virtual ~QuestionViewDelegate() = default;
    // After the question has gone; index as the question numbers its buttons.
    virtual void questionViewClickedButtonAtIndex(QuestionView&, int) {}
    // The question went without an answer (the application's end): a hold
    // kept until the answer is let go, and nothing is acted on.
    virtual void questionViewDismissedUnanswered(QuestionView&) {}
};

// What alerts and action sheets share: buttons by index, the list of those
// showing, and the panel's drawing.
class QuestionView : public View {
public:
    static constexpr float kPanelWidth = 284;
    static constexpr float kButtonHeight = 44;
    static constexpr float kMargin = 12;

    ~QuestionView() override;

    std::optional<std::string> const& title() const { return title_; }
    std::string const& message() const { return message_; }
    // Titles by button index.
    std::vector<std::string> const& buttonTitles() const { return buttons_; }
    std::optional<int> cancelButtonIndex() const { return cancel_; }
    bool isVisible() const { return visible_; }

    // Shows over the key window (listed even when there is none).
    void show();
    // Shows over the window of view, else over the key window.
    void showInView(View const& view);
    // As a press: the question goes, then the delegate hears of index.
    void pressButtonAtIndex(int index);
    // Every question showing, the top one last.
    static std::vector<std::shared_ptr<QuestionView>> showing();
    // Takes every showing question away unanswered, the top one first; the
    // application does so at will-terminate.
    static void dismissAllUnanswered();

    // Where the panel and each button (by index) lie, in window points.
    Rect panelRect() const;
    Rect buttonRect(int index) const;

    std::shared_ptr<View> hitTest(Point p) override;
    void touchesBegan(Touches const& touches, Event const& event) override;
    void touchesMoved(Touches const& touches, Event const& event) override;
    void touchesEnded(Touches const& touches, Event const& event) override;
    void touchesCancelled(Touches const& touches, Event const& event) override;
    void drawRect(cairo_t* cr, Rect dirty) override;

protected:
    QuestionView(std::optional<std::string> title, std::string message, std::weak_ptr<QuestionViewDelegate> delegate);
    void setButtons(std::vector<std::string> titles, std::optional<int> cancel) {
        buttons_ = std::move(titles), cancel_ = cancel;
    }
    // Button indexes from the top of the panel down.
    virtual std::vector<int> displayOrder() const = 0;
    // At the window's centre, or at its foot.
    virtual bool atFoot() const { return false; }

private:
    struct Layout {
        Rect panel, title, message;
        std::vector<Rect> buttons;  // by index
    };
    Layout layout() const;
    int buttonAt(Point p) const;
    void showIn(Window* window);

    std::optional<std::string> title_;
    std::string message_;
    std::vector<std::string> buttons_;
    std::optional<int> cancel_;
    std::weak_ptr<QuestionViewDelegate> delegate_;
    bool visible_ = false;
    int pressing_ = -1;
};

// Cancel button first (index 0) when it has one, further buttons after it;
// the panel shows the further buttons from the top and cancel last.
class AlertView : public QuestionView {
public:
    AlertView(std::optional<std::string> title, std::string message, std::weak_ptr<QuestionViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

protected:
    std::vector<int> displayOrder() const override;
};

}  // namespace platform::ui
