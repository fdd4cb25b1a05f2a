/*
 * Runs a text dialog through two fields: the shown one displays the text, and the one on the
 * accessory bar takes the typing. Presenting loads the layout and makes the editor own itself; a
 * delayed call then focuses the shown field, whose delegate callback passes the keyboard on to the
 * accessory field. From there Return leads to the done action and any other end of editing to the
 * cancel action, both finishing in closeFieldEditor. The field delegates double as the mark of an
 * undecided edit: they are cleared before the keyboard is given up, so that one outcome cannot set
 * off the other.
 */
#include "screens/dialogs/ModalFieldEditor.h"

#include "foundation/timers/SimplifiedDelay.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/View.h"

using namespace platform::ui;

ModalFieldEditor::~ModalFieldEditor() = default;

void ModalFieldEditor::registerLayoutClasses() {
    static bool const done = [] {
        using E = ModalFieldEditor;
        // The class name is shared with other layouts, so a registration that already exists is
        // left alone.
        if (!LayoutRegistry::hasClass("TextField"))
            LayoutRegistry::registerClass<TextField>("TextField");
        LayoutRegistry::registerOutlet<E, TextField>("fakeEditText", &E::setFakeEditText);
        LayoutRegistry::registerOutlet<E, TextField>("accessoryEditText", &E::setAccessoryEditText);
        LayoutRegistry::registerOutlet<E, Label>("fakeTitleField", &E::setFakeTitleField);
        LayoutRegistry::registerOutlet<E, Label>("accessoryTitleField", &E::setAccessoryTitleField);
        LayoutRegistry::registerOutlet<E, View>("accessoryKeyboardView", &E::setAccessoryKeyboardView);
        LayoutRegistry::registerOutlet<E, View>("fakeKeyboardView", &E::setFakeKeyboardView);
        LayoutRegistry::registerAction<E>("saveEdit", &E::saveEdit);
        LayoutRegistry::registerAction<E>("cancelEdit", &E::cancelEdit);
        LayoutRegistry::registerAction<E>("keyboardWasHidden", &E::keyboardWasHidden);
        return true;
    }();
    (void)done;
}

std::weak_ptr<ModalFieldEditor> ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneAction(
    std::shared_ptr<View> const& view, std::string const& defaultText, std::string const& placeHolder,
    std::string const& title, std::shared_ptr<NXTargetAction> cancelAction,
    std::shared_ptr<NXTargetAction> doneAction) {
    return presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
        view, defaultText, placeHolder, title, std::move(cancelAction), std::move(doneAction), kDefaultLayout);
}

std::weak_ptr<ModalFieldEditor>
ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
    std::shared_ptr<View> const& view, std::string const& defaultText, std::string const& placeHolder,
    std::string const& title, std::shared_ptr<NXTargetAction> cancelAction, std::shared_ptr<NXTargetAction> doneAction,
    std::string const& nibName) {
    // Must come before the view is loaded, because loading a layout looks up these outlets and
    // actions.
    registerLayoutClasses();
    auto editor = std::make_shared<ModalFieldEditor>(nibName);
    editor->setCancelTargetAction(std::move(cancelAction));
    editor->setDoneTargetAction(std::move(doneAction));
    // Asking for the view loads the layout, which fills the outlets used below and runs
    // viewDidLoad.
    auto own = editor->view();
    // Without a parent view the editor keeps its layout size and still counts as presented.
    if (view) {
        view->addSubview(own);
        own->setFrame(view->bounds());
    }
    editor->layoutInBounds(own->bounds());
    for (auto const& label : {editor->accessoryTitleField_, editor->fakeTitleField_})
        if (label)
            label->setText(title);
    for (auto const& field : {editor->accessoryEditText_, editor->fakeEditText_})
        if (field)
            field->setPlaceholder(placeHolder);
    if (editor->fakeEditText_)
        editor->fakeEditText_->setText(defaultText);
    editor->placeAccessoryBar();
    // The caller gets a weak pointer, so this deliberate cycle keeps the editor alive once the
    // local is gone; closeFieldEditor breaks it.
    editor->heldSelf_ = editor;
    platform::ui::Application::shared().closeAtExit(std::static_pointer_cast<platform::ui::ClosedAtExit>(editor));
    return editor;
}

std::shared_ptr<ModalFieldEditor> ModalFieldEditor::self() {
    return std::static_pointer_cast<ModalFieldEditor>(shared_from_this());
}

std::shared_ptr<TextFieldDelegate> ModalFieldEditor::asDelegate() {
    // Shares ownership with the editor while pointing at its delegate base, so a weak pointer made
    // from it expires together with the editor.
    return std::shared_ptr<TextFieldDelegate>(self(), static_cast<TextFieldDelegate*>(this));
}

void ModalFieldEditor::setFieldDelegates(bool on) {
    // Left empty when switching off, which makes the fields' delegate() null; saveEdit and
    // cancelEdit test for that.
    std::weak_ptr<TextFieldDelegate> d;
    if (on)
        d = asDelegate();
    for (auto const& field : {fakeEditText_, accessoryEditText_})
        if (field)
            field->setDelegate(d);
}

void ModalFieldEditor::viewDidLoad() {
    ViewController::viewDidLoad();
    setFieldDelegates(true);
    if (accessoryKeyboardView_)
        accessoryKeyboardView_->setHidden(true);
    // By the time this fires, presenting has set heldSelf_, which viewDidLoadDelayed checks.
    SimplifiedDelay::performSelectorAfterDelay(self(), &ModalFieldEditor::viewDidLoadDelayed, kFocusDelay);
}

void ModalFieldEditor::layoutInBounds(Rect b) {
    float const w = b.width();
    // A field placed directly in the root view has the root as its parent; that must not be moved,
    // so just a separate box is centred. A 300-point box in a 320-point width lands at x 10.
    if (auto box = fakeEditText_ ? fakeEditText_->superview() : nullptr; box && box != view()) {
        Rect f = box->frame();
        box->setFrame({(w - f.width()) / 2, f.y(), f.width(), f.height()});
    }
    if (fakeKeyboardView_) {
        Rect f = fakeKeyboardView_->frame();
        fakeKeyboardView_->setFrame({0, b.height() - f.height(), w, f.height()});
    }
    if (accessoryKeyboardView_) {
        Rect f = accessoryKeyboardView_->frame();
        // Measured before the bar is resized, since it is the difference to the old width. Going
        // from 320 to 480 gives 160: a button at x 260 moves to 420, while a 200-point field
        // widens to 360. A repeat at the same width gives 0, so nothing drifts.
        float const grow = w - f.width();
        accessoryKeyboardView_->setFrame({0, b.height() - f.height(), w, f.height()});
        // The bar's own pieces stretch with it; its buttons keep to the right.
        for (auto const& sub : accessoryKeyboardView_->subviews()) {
            Rect s = sub->frame();
            if (dynamic_cast<Button*>(sub.get()))
                sub->setFrame({s.x() + grow, s.y(), s.width(), s.height()});
            else
                sub->setFrame({s.x(), s.y(), s.width() + grow, s.height()});
        }
    }
}

void ModalFieldEditor::placeAccessoryBar() {
    if (accessoryKeyboardView_ && isViewLoaded() && accessoryKeyboardView_->superview() != view())
        view()->addSubview(accessoryKeyboardView_);
}

void ModalFieldEditor::viewDidLoadDelayed() {
    // An editor closed during the delay must not take the keyboard.
    if (isPresented() && fakeEditText_)
        fakeEditText_->becomeFirstResponder();
}

bool ModalFieldEditor::textFieldShouldBeginEditing(TextField& field) {
    if (&field == fakeEditText_.get()) {
        // This request comes back into this same method with the accessory field and takes the
        // branch below.
        if (accessoryEditText_)
            accessoryEditText_->becomeFirstResponder();
        // Here the first responder is one field at a time: taking the
        // keyboard back from the accessory field would end its editing, a
        // cancel, so the shown field never takes it.
        return false;
    }
    if (&field == accessoryEditText_.get()) {
        // Typing starts from the text on display, so the default text carries over into the
        // accessory field.
        if (fakeEditText_)
            field.setText(fakeEditText_->text());
        if (fakeKeyboardView_)
            fakeKeyboardView_->setHidden(true);
        if (accessoryKeyboardView_)
            accessoryKeyboardView_->setHidden(false);
        // The focus is asked for once more after a short delay. Weak pointers keep the pending
        // timer from prolonging the editor's life, and isPresented stops it after a close.
        std::weak_ptr<TextField> weak = accessoryEditText_;
        std::weak_ptr<ModalFieldEditor> editor = self();
        platform::runloop::RunLoop::current().scheduleTimer(kAccessoryFocusDelay, false, [weak, editor] {
            auto e = editor.lock();
            if (auto f = weak.lock(); f && e && e->isPresented())
                f->becomeFirstResponder();
        });
    }
    return true;
}

bool ModalFieldEditor::textFieldShouldReturn(TextField& field) {
    if (&field != accessoryEditText_.get())
        return true;
    std::any const answer =
        doneTargetAction_ ? doneTargetAction_->performCallWithObject(std::any(field.text())) : std::any{};
    // Just a bool holding false keeps the editor open. A missing action, a method without a result
    // or an answer of another type all count as acceptance.
    if (auto const* ok = std::any_cast<bool>(&answer); ok && !*ok)
        return false;
    // closeFieldEditor may drop the last owner, and this method still runs afterwards.
    auto keep = self();
    if (fakeEditText_)
        fakeEditText_->setText(field.text());
    // Has to precede the resigning below, which would otherwise reach textFieldDidEndEditing and
    // perform the cancel action after the done action.
    setFieldDelegates(false);
    for (auto const& f : {accessoryEditText_, fakeEditText_})
        if (f && f->isFirstResponder())
            f->resignFirstResponder();
    closeFieldEditor();
    return true;
}

void ModalFieldEditor::textFieldDidEndEditing(TextField& field) {
    if (&field != accessoryEditText_.get())
        return;
    auto keep = self();
    // Only once: the close below must not come back here.
    setFieldDelegates(false);
    // The editor still counts as presented here. If the action closes it itself, the close at the
    // end finds heldSelf_ empty and returns.
    if (cancelTargetAction_)
        cancelTargetAction_->performCall();
    field.resignFirstResponder();
    if (fakeEditText_) {
        // The shown field takes over the typed text on a cancel too; the default text is not
        // restored.
        fakeEditText_->setText(field.text());
        fakeEditText_->resignFirstResponder();
    }
    if (fakeKeyboardView_)
        fakeKeyboardView_->setHidden(false);
    closeFieldEditor();
}

void ModalFieldEditor::saveEdit() {
    // A null delegate means the edit was already decided, so a late tap does nothing. If the done
    // action refuses, the editor stays open.
    if (accessoryEditText_ && accessoryEditText_->delegate())
        textFieldShouldReturn(*accessoryEditText_);
}

void ModalFieldEditor::cancelEdit() {
    if (!accessoryEditText_ || !accessoryEditText_->delegate())
        return;
    // Resigning calls textFieldDidEndEditing through the delegate, and that performs the cancel
    // action and closes.
    if (accessoryEditText_->isFirstResponder())
        accessoryEditText_->resignFirstResponder();
    else  // before the editing began: the same end
        textFieldDidEndEditing(*accessoryEditText_);
}

void ModalFieldEditor::keyboardWasHidden() {
    auto keep = self();
    // Cleared first so that losing the keyboard during the close is not taken for a cancel.
    setFieldDelegates(false);
    closeFieldEditor();
}

void ModalFieldEditor::closeFieldEditor() {
    if (!heldSelf_)
        return;
    // Moving empties heldSelf_, so isPresented turns false at once and a nested call returns
    // early, while the local keeps the object alive to the end of this function.
    auto keep = std::move(heldSelf_);
    // Whatever still has the keyboard lets it go without another end.
    setFieldDelegates(false);
    for (auto const& f : {accessoryEditText_, fakeEditText_})
        if (f && f->isFirstResponder())
            f->resignFirstResponder();
    if (isViewLoaded()) {
        if (accessoryKeyboardView_)
            accessoryKeyboardView_->removeFromSuperview();
        view()->removeFromSuperview();
    }
    // Drops a focus call still waiting from viewDidLoad.
    SimplifiedDelay::cancelPreviousPerformRequestsWithTarget(this);
}
