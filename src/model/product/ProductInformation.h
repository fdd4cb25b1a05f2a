#pragma once
// The application's identity from its information file ("Info.plist" in the
// resources), and the version text the settings panel shows.

#include <filesystem>
#include <string>
#include <string_view>

class ProductInformation {
public:
    // Read from the resources' "Info.plist" on first use, kept for the run.
    static ProductInformation& shared();
    static std::string appVersionNumber();
    // "Ver <version> (<build code>)".
    static std::string displayVersion();
    // The build code of the day this program was built.
    static std::string buildVersionCode();
    // The build code of a date written as the compiler writes its build date
    // ("May  5 2012"): last digit of the year, the month as "A" to "L", the
    // day in two digits ("2E05").
    static std::string buildVersionCodeForDate(std::string_view date);

    // Missing file or keys leave the values empty.
    explicit ProductInformation(const std::filesystem::path& infoPlist);

    const std::string& bundleVersion() const { return bundleVersion_; }
    void setBundleVersion(std::string v) { bundleVersion_ = std::move(v); }
    const std::string& bundleIdentifier() const { return bundleIdentifier_; }
    void setBundleIdentifier(std::string v) { bundleIdentifier_ = std::move(v); }
    const std::string& bundleShortIdentifier() const { return bundleShortIdentifier_; }
    void setBundleShortIdentifier(std::string v) { bundleShortIdentifier_ = std::move(v); }

private:
    std::string bundleVersion_;
    std::string bundleIdentifier_;
    std::string bundleShortIdentifier_;
};
