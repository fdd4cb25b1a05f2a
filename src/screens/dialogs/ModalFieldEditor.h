#pragma once
// A one-line text dialog over the caller's view: a title and a field showing
// the default text (or the placeholder). Typing happens in a second field on
// the accessory bar, which shows at the bottom of the editor while editing.
// Return (or saveEdit) hands the text, unchanged, to the done action, whose
// method may answer false to keep the editor open; Escape, cancelEdit or any
// other end of the editing performs the cancel action once. The editor keeps
// itself alive from presenting to closeFieldEditor. Main thread only.

#include "foundation/timers/NXTargetAction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class ModalFieldEditor : public platform::ui::ViewController,
                         public platform::ui::TextFieldDelegate,
                         public platform::ui::ClosedAtExit {
public:
    static constexpr double kFocusDelay = 0.5;
    static constexpr double kAccessoryFocusDelay = 0.1;
    static constexpr char const* kDefaultLayout = "ModalFieldEditor";

    explicit ModalFieldEditor(std::string layout = kDefaultLayout) : ViewController(std::move(layout)) {}
    ~ModalFieldEditor() override;
    // The layout files' classes, outlets and actions; done once.
    static void registerLayoutClasses();

    // Shows an editor over the view. The done action's method takes the text
    // (std::string) and answers a bool, or nothing; the cancel action's takes
    // nothing and may be none. The editor is returned for callers that watch
    // it; it keeps itself.
    static std::weak_ptr<ModalFieldEditor> presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
        std::shared_ptr<platform::ui::View> const& view, std::string const& defaultText, std::string const& placeHolder,
        std::string const& title, std::shared_ptr<NXTargetAction> cancelAction,
        std::shared_ptr<NXTargetAction> doneAction, std::string const& nibName);
    static std::weak_ptr<ModalFieldEditor> presentInViewDefaultTextPlaceHolderTitleCancelActionDoneAction(
        std::shared_ptr<platform::ui::View> const& view, std::string const& defaultText, std::string const& placeHolder,
        std::string const& title, std::shared_ptr<NXTargetAction> cancelAction,
        std::shared_ptr<NXTargetAction> doneAction);

    void viewDidLoad() override;
    void viewDidLoadDelayed();
    // As Return in the accessory field.
    void saveEdit();
    // Ends the editing, which cancels.
    void cancelEdit();
    // Closes without either action.
    void keyboardWasHidden();
    void saveEdit(platform::ui::Control&) { saveEdit(); }
    void cancelEdit(platform::ui::Control&) { cancelEdit(); }
    void keyboardWasHidden(platform::ui::Control&) { keyboardWasHidden(); }
    // Takes the view away and lets the editor go; a second call does nothing.
    void closeFieldEditor();
    void closeAtExit() override { closeFieldEditor(); }

    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    std::shared_ptr<NXTargetAction> const& cancelTargetAction() const { return cancelTargetAction_; }
    void setCancelTargetAction(std::shared_ptr<NXTargetAction> a) { cancelTargetAction_ = std::move(a); }
    std::shared_ptr<NXTargetAction> const& doneTargetAction() const { return doneTargetAction_; }
    void setDoneTargetAction(std::shared_ptr<NXTargetAction> a) { doneTargetAction_ = std::move(a); }
    std::shared_ptr<platform::ui::TextField> const& fakeEditText() const { return fakeEditText_; }
    void setFakeEditText(std::shared_ptr<platform::ui::TextField> v) { fakeEditText_ = std::move(v); }
    std::shared_ptr<platform::ui::TextField> const& accessoryEditText() const { return accessoryEditText_; }
    void setAccessoryEditText(std::shared_ptr<platform::ui::TextField> v) { accessoryEditText_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& fakeTitleField() const { return fakeTitleField_; }
    void setFakeTitleField(std::shared_ptr<platform::ui::Label> v) { fakeTitleField_ = std::move(v); }
    std::shared_ptr<platform::ui::Label> const& accessoryTitleField() const { return accessoryTitleField_; }
    void setAccessoryTitleField(std::shared_ptr<platform::ui::Label> v) { accessoryTitleField_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& accessoryKeyboardView() const { return accessoryKeyboardView_; }
    void setAccessoryKeyboardView(std::shared_ptr<platform::ui::View> v) { accessoryKeyboardView_ = std::move(v); }
    std::shared_ptr<platform::ui::View> const& fakeKeyboardView() const { return fakeKeyboardView_; }
    void setFakeKeyboardView(std::shared_ptr<platform::ui::View> v) { fakeKeyboardView_ = std::move(v); }
    // True from presenting to closeFieldEditor.
    bool isPresented() const { return heldSelf_ != nullptr; }

private:
    std::shared_ptr<ModalFieldEditor> self();
    std::shared_ptr<platform::ui::TextFieldDelegate> asDelegate();
    void setFieldDelegates(bool on);
    // The accessory bar as the keyboard's: along the bottom of the editor.
    void placeAccessoryBar();
    void layoutInBounds(platform::ui::Rect bounds);

    std::shared_ptr<NXTargetAction> cancelTargetAction_;
    std::shared_ptr<NXTargetAction> doneTargetAction_;
    std::shared_ptr<platform::ui::TextField> fakeEditText_;
    std::shared_ptr<platform::ui::TextField> accessoryEditText_;
    std::shared_ptr<platform::ui::Label> fakeTitleField_;
    std::shared_ptr<platform::ui::Label> accessoryTitleField_;
    std::shared_ptr<platform::ui::View> accessoryKeyboardView_;
    std::shared_ptr<platform::ui::View> fakeKeyboardView_;
    std::shared_ptr<ModalFieldEditor> heldSelf_;
};
