/*
 * Owns the sections of one table and links them to the table view and to the builder. Both links
 * are weak, so reference() and parent() can give null and callers must test them. Sections and
 * rows reach the table and the translation by climbing to this object, so set the parent before
 * adding sections, or their texts stay untranslated.
 */
#pragma once
// The description of one table: its sections in order and its title.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "widgets/tables/UXTableHelperSection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UXTableHelper;

class UXTableHelperSections : public platform::ui::Object {
public:
    std::shared_ptr<UXTableHelperSection> addSectionWithFooterAndLocalize(std::string const& title,
                                                                          std::optional<std::string> const& footer,
                                                                          bool localize);
    // Passes the texts through the builder's localize, if there is a builder. Use the longer form
    // with false for text that is already final.
    std::shared_ptr<UXTableHelperSection> addSectionWithFooter(std::string const& title,
                                                               std::optional<std::string> const& footer) {
        return addSectionWithFooterAndLocalize(title, footer, true);
    }
    std::shared_ptr<UXTableHelperSectionRow> getRowWithReference(std::string const& ref) const;
    // Asks the sections in order; stops after the first that has the group.
    bool togglesGroupSetSelection(std::string const& name, int index);
    // Returns -1 when no section has a checked member of that group.
    int getTogglesGroupSelection(std::string const& name) const;

    std::vector<std::shared_ptr<UXTableHelperSection>> const& sections() const { return sections_; }
    // Forgets the sections; the entry stays.
    void removeAllSections() { sections_.clear(); }
    std::string const& title() const { return title_; }
    void setTitle(std::string v) { title_ = std::move(v); }
    std::shared_ptr<platform::ui::ViewController> const& viewController() const { return viewController_; }
    void setViewController(std::shared_ptr<platform::ui::ViewController> v) { viewController_ = std::move(v); }

    std::shared_ptr<platform::ui::TableView> reference() const { return reference_.lock(); }
    void setReference(std::weak_ptr<platform::ui::TableView> t) { reference_ = std::move(t); }
    std::shared_ptr<UXTableHelper> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<UXTableHelper> p) { parent_ = std::move(p); }

private:
    std::vector<std::shared_ptr<UXTableHelperSection>> sections_;
    std::string title_;
    // Held strongly, unlike the table view, so it lives at least until this entry goes or another
    // is set.
    std::shared_ptr<platform::ui::ViewController> viewController_;
    std::weak_ptr<platform::ui::TableView> reference_;
    std::weak_ptr<UXTableHelper> parent_;
};
