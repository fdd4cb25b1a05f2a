/*
 * Passes one call on to the modal field editor with the fixed kLayout name, or does nothing in a
 * build where that dialog's header is absent.
 */
#include "libraries/samplebrowser/DJSB_NameEditor.h"

#if __has_include("screens/dialogs/ModalFieldEditor.h")
#include "screens/dialogs/ModalFieldEditor.h"
// Set only when the header is found; without it present still links, but neither cancel nor done
// is called.
#define DJSB_HAVE_FIELD_EDITOR 1
#endif

namespace DJSB_NameEditor {

void present(std::shared_ptr<platform::ui::View> const& view, std::string const& text, std::string const& placeholder,
             std::string const& title, std::shared_ptr<NXTargetAction> cancel, std::shared_ptr<NXTargetAction> done) {
#ifdef DJSB_HAVE_FIELD_EDITOR
    ModalFieldEditor::presentInViewDefaultTextPlaceHolderTitleCancelActionDoneActionWithNibName(
        view, text, placeholder, title, std::move(cancel), std::move(done), kLayout);
#else
    (void)view, (void)text, (void)placeholder, (void)title, (void)cancel, (void)done;
#endif
}

}  // namespace DJSB_NameEditor
