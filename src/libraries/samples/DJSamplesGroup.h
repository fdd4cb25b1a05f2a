#pragma once
// What the banks group and the categories group share: a named, ordered list
// that owns its members, and a flag for the user's side.

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"
#include "foundation/xml/XmlSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <class Member>
class DJSamplesGroup {
public:
    using Members = std::vector<std::shared_ptr<Member>>;

    bool userGroup() const { return mUserGroup; }
    void setUserGroup(bool user) { mUserGroup = user; }

    std::shared_ptr<Member> findNamed(std::string_view name) const {
        const int index = indexForName(name);
        return index < 0 ? nullptr : mMembers[static_cast<std::size_t>(index)];
    }
    // The member of that name, or a new one appended.
    std::shared_ptr<Member> getNamed(std::string_view name) {
        if (auto found = findNamed(name))
            return found;
        auto member = std::make_shared<Member>();
        member->setName(std::string(name));
        mMembers.push_back(member);
        return member;
    }
    // False when the name is taken; else appends a new member.
    bool addName(std::string_view name) {
        if (findNamed(name))
            return false;
        getNamed(name);
        return true;
    }
    int indexForName(std::string_view name) const {
        for (std::size_t i = 0; i < mMembers.size(); ++i)
            if (mMembers[i]->name() == name)
                return static_cast<int>(i);
        return -1;
    }
    // By name, character by character: capitals before small letters.
    static bool sortByName(const std::shared_ptr<Member>& a, const std::shared_ptr<Member>& b) {
        return a->name() < b->name();
    }
    void sortAlphabetic() { std::stable_sort(mMembers.begin(), mMembers.end(), &sortByName); }

protected:
    // One member per child named memberName of the group's inner list element;
    // the stored flag is not read, a group's side comes from its place.
    void loadMembers(const NXXmlNode& group, std::string_view listName, std::string_view memberName) {
        XmlSupport::createObjectsClassFromNodesOfClassWithNameWithSelector(
            mMembers, group.namedNode(listName).get(), [] { return std::make_shared<Member>(); }, memberName,
            [](auto& member, const NXXmlNode& child) { member->loadXml(child); });
    }
    std::string saveMembers(std::string_view listName, std::string_view memberName) const {
        std::string xml;
        CXXmlArchiver::addXmlChunkWithString(
            xml, listName, XmlSupport::saveObjectsAsNameWithSelector(mMembers, memberName, [](const auto& m) {
                return std::optional<std::string>(m->saveXml());
            }));
        CXXmlArchiver::addXmlChunkWithInteger(xml, "userGroup", mUserGroup ? 1 : 0);
        return xml;
    }

    Members mMembers;
    bool mUserGroup = false;
};
