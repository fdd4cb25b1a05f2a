#pragma once
// One list of the calls the model made of its neighbours, in order, as
// text, shared by every double of a rig.

#include <string>
#include <vector>

namespace model_test {

class CallLog {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines so far, and a fresh start.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace model_test
