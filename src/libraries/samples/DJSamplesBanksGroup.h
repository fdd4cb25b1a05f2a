/*
 * Gives the shared group code its bank form: the member list under the name banks, and the pair of
 * XML names that loading and saving must agree on.
 */
#pragma once
// The factory banks or the user banks.

#include "libraries/samples/DJSamplesBank.h"
#include "libraries/samples/DJSamplesGroup.h"

class DJSamplesBanksGroup : public DJSamplesGroup<DJSamplesBank> {
public:
    Members& banks() { return mMembers; }
    const Members& banks() const { return mMembers; }
    static bool banksSortByName(const std::shared_ptr<DJSamplesBank>& a, const std::shared_ptr<DJSamplesBank>& b) {
        return sortByName(a, b);
    }

    void loadXml(const NXXmlNode& node) { loadMembers(node, "banks", "bank"); }
    std::string saveXml() const { return saveMembers("banks", "bank"); }
};
