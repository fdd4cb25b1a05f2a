/*
 * Exercises a record that pairs a target object with one of its member functions and, optionally,
 * an argument to pass. Base writes down what arrives, so the tests can compare the order and
 * content of calls. They follow which argument reaches the action, how results come back in a
 * std::any, and who owns what: the record watches its target but keeps its argument alive.
 */
#include "foundation/timers/NXTargetAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Base {
    std::vector<std::string> got;
    void plain() { got.push_back("plain"); }
    // An empty std::any is written down as "nil", so a call that came without an argument still
    // leaves a trace.
    void withAny(std::any object) { got.push_back(object.has_value() ? std::any_cast<std::string>(object) : "nil"); }
    void withText(const std::string& text) { got.push_back(text); }
    bool isOn(int n) const { return n > 0; }
};

struct Derived : Base {};

}  // namespace

TEST(NXTargetAction, StoredArgumentGivenObjectAndPlainCalls) {
    auto target = std::make_shared<Base>();
    auto record = NXTargetAction::createWithTargetWithActionWithObject(target, &Base::withAny, std::string("stored"));
    EXPECT_TRUE(record->hasArgument());
    record->performCall();
    record->performCallWithObject(std::string("given"));
    // Setting target and action without an object drops the stored argument, so the next
    // performCall hands over an empty std::any.
    record->setTargetWithAction(target, &Base::withAny);
    EXPECT_FALSE(record->hasArgument());
    record->performCall();
    record->setArgument(std::string("replaced"));  // owned, still not passed
    record->performCall();
    EXPECT_EQ(target->got, (std::vector<std::string>{"stored", "given", "nil", "nil"}));
    EXPECT_EQ(std::any_cast<std::string>(record->argument()), "replaced");
}

TEST(NXTargetAction, ResultsAndArgumentsOfOtherTypes) {
    auto target = std::make_shared<Derived>();  // member of the base class
    auto isOn = NXTargetActionCategory::targetAction(target, &Base::isOn);
    EXPECT_TRUE(std::any_cast<bool>(isOn->performCallWithObject(3)));
    EXPECT_FALSE(std::any_cast<bool>(isOn->performCall()));  // nil argument: 0
    // Arguments are not converted: text for an int parameter throws, and the exception reaches the
    // caller.
    EXPECT_THROW(isOn->performCallWithObject(std::string("3")), std::bad_any_cast);
    auto text = NXTargetActionCategory::targetActionWithObject(target, &Base::withText, std::string("hello"));
    EXPECT_FALSE(text->performCall().has_value());  // void action: nil
    EXPECT_EQ(target->got, std::vector<std::string>{"hello"});
}

TEST(NXTargetAction, MissingOrGoneTargetOrActionCallsNothing) {
    EXPECT_FALSE(NXTargetAction::empty()->performCall().has_value());
    EXPECT_FALSE(NXTargetAction::empty()->performCallWithObject(1).has_value());

    auto target = std::make_shared<Base>();
    auto record = NXTargetAction::createWithTargetWithAction(target, &Base::isOn);
    target.reset();  // the record does not keep its target
    EXPECT_EQ(record->target(), nullptr);
    EXPECT_FALSE(record->performCallWithObject(1).has_value());

    auto alive = std::make_shared<Base>();
    // Now the target is alive and the action is missing; either gap alone makes the call return
    // nothing.
    record->setTarget(alive);
    record->setAction(nullptr);
    EXPECT_FALSE(record->performCall().has_value());
    EXPECT_TRUE(alive->got.empty());
}

TEST(NXTargetAction, OwnsItsArgumentUntilDestroyed) {
    auto target = std::make_shared<Base>();
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    // The payload is moved in, leaving the record as its only owner. The action takes no argument,
    // yet the payload must survive the call and go with the record.
    auto record = NXTargetAction::createWithTargetWithActionWithObject(target, &Base::plain, std::move(payload));
    record->performCall();
    EXPECT_FALSE(watch.expired());
    record.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(target->got, std::vector<std::string>{"plain"});
}
