/*
 * Posts to three observers that log into one list, to show that delivery follows registration
 * order, filters by sender address, and honours a removal made in the middle of a post.
 */
#include "platform/notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::notifications::Notification;
using platform::notifications::NotificationCenter;

TEST(NotificationCenter, DeliversInOrderBySenderAndStopsAtRemoval) {
    NotificationCenter center;
    std::vector<std::string> got;
    int const sender = 0, other = 0;
    // The first callback captures this by reference, so it must exist before that observer is
    // added; the real token arrives before anything is posted.
    NotificationCenter::Token second = 0;
    auto const first = center.addObserver("UploadStarted", [&](Notification const& n) {
        got.push_back("first " + n.name);
        center.removeObserver(second);  // the later observer hears nothing more, even now
    });
    second = center.addObserver("UploadStarted", [&](Notification const&) { got.push_back("second"); });
    center.addObserver(
        "UploadPercentage", [&](Notification const& n) { got.push_back(std::to_string(int(n.object.toDouble()))); },
        &sender);
    // Both ints hold 0, so only the address tells the senders apart, and 10 never reaches the
    // list.
    center.postNotification("UploadPercentage", &other, 10.0f);
    center.postNotification("UploadPercentage", &sender, 50.0f);
    center.postNotification("UploadStarted");
    center.postNotification("UploadStarted");
    center.removeObserver(first);
    center.postNotification("UploadStarted");
    EXPECT_EQ(got, (std::vector<std::string>{"50", "first UploadStarted", "first UploadStarted"}));
    EXPECT_EQ(center.observerCount(), 1u);
}
