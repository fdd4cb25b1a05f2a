/*
 * Gives the shared group code its category form: the member list under the name categories, and
 * the XML names "categories" and "category", which loadXml and saveXml must both pass or stored
 * categories would not be found again.
 */
#pragma once
// The factory categories or the user categories.

#include "libraries/samples/DJSamplesCategory.h"
#include "libraries/samples/DJSamplesGroup.h"

class DJSamplesCategoriesGroup : public DJSamplesGroup<DJSamplesCategory> {
public:
    Members& categories() { return mMembers; }
    const Members& categories() const { return mMembers; }
    static bool categorySortByName(const std::shared_ptr<DJSamplesCategory>& a,
                                   const std::shared_ptr<DJSamplesCategory>& b) {
        return sortByName(a, b);
    }

    void loadXml(const NXXmlNode& node) { loadMembers(node, "categories", "category"); }
    std::string saveXml() const { return saveMembers("categories", "category"); }
};
