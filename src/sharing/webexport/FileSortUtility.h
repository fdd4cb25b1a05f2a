#pragma once
// One table of the folder page: the files modified on one day.

#include <string>

namespace sharing::webexport {

class FileSortUtility {
public:
    explicit FileSortUtility(double date) : mDate(date) {}
    std::string& html() { return mHtml; }
    std::string const& html() const { return mHtml; }
    int lastIndex() const { return mLastIndex; }
    void setLastIndex(int index) { mLastIndex = index; }
    double date() const { return mDate; }  // seconds since 1970
    std::string formattedDate() const;
    // Ascending by date.
    bool compareDate(FileSortUtility const& other) const { return mDate < other.mDate; }

private:
    std::string mHtml;
    int mLastIndex = 0;
    double mDate = 0;
};

}  // namespace sharing::webexport
