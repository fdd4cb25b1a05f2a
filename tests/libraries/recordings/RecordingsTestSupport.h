#pragma once
// A fresh home for one test, with the recordings database built in it.

#include "libraries/recordings/DJRecordingsDatabase.h"
#include "platform/files/TestHome.h"
#include "support/FileText.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orbel::test {

class RecordingsHome {
public:
    std::filesystem::path file(const std::string& leaf) const {
        return std::filesystem::path(database().folder()) / leaf;
    }
    DJRecordingsDatabase& database() const { return *mDatabase; }
    // A new database reading what the last one stored.
    DJRecordingsDatabase& reopen() {
        mDatabase = std::make_unique<DJRecordingsDatabase>();
        return *mDatabase;
    }
    std::string listXml() const { return readAll(database().listXmlPath()); }

private:
    TestHome mHome;
    std::unique_ptr<DJRecordingsDatabase> mDatabase = std::make_unique<DJRecordingsDatabase>();
};

inline std::vector<std::string> names(const DJRecordingsDatabase& db) {
    std::vector<std::string> out;
    for (const auto& item : db.list())
        out.push_back(item->name());
    return out;
}

}  // namespace orbel::test
