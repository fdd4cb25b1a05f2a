#pragma once
// The status bar's interface orientation (1 portrait, 2 upside down, 3 and 4
// the two landscapes) as the shell reports it, portrait until it does, and
// who wants to hear before it turns. Main thread only.

#include <functional>
#include <utility>
#include <vector>

class StatusBarOrientation {
public:
    using Observer = std::function<void(int orientation)>;

    int orientation() const { return orientation_; }
    // The shell, as the status bar is about to turn: every observer hears the
    // new orientation, which is then the current one.
    void willChangeTo(int orientation) {
        const auto observers = observers_;  // an observer may remove itself
        for (const auto& [token, observer] : observers)
            observer(orientation);
        orientation_ = orientation;
    }
    // A token for removeObserver.
    int addObserver(Observer observer) {
        observers_.emplace_back(++lastToken_, std::move(observer));
        return lastToken_;
    }
    void removeObserver(int token) {
        std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
    }

private:
    int orientation_ = 1;
    int lastToken_ = 0;
    std::vector<std::pair<int, Observer>> observers_;
};
