/*
 * Reads the application's version and identifier from a property list and builds the displayed
 * version text from them and the compile date. The shared instance supplies the version, while the
 * build code is computed from the date string alone and needs no file.
 */
#include "model/product/ProductInformation.h"

#include <array>
#include <memory>

#include "foundation/paths/Extensions.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/defaults/Value.h"

namespace {

// The compiler's build date; GCC takes it from SOURCE_DATE_EPOCH when set.
constexpr const char* kBuildDate = __DATE__;

std::string stringFor(const platform::Value& info, const std::string& key) {
    const platform::Value* value = info.find(key);
    // A missing key and a value that yields no string both end as an empty string.
    const std::string* text = value ? value->string() : nullptr;
    return text ? *text : std::string();
}

}  // namespace

ProductInformation& ProductInformation::shared() {
    // Built on the first call only, so later changes to the file are not seen.
    static const std::unique_ptr<ProductInformation> instance =
        std::make_unique<ProductInformation>(SomeFileManagerUtils::pathInAppResources("Info.plist"));
    return *instance;
}

ProductInformation::ProductInformation(const std::filesystem::path& infoPlist) {
    const auto info = platform::ReadPlistFile(infoPlist);
    if (!info)
        return;
    bundleVersion_ = stringFor(*info, "CFBundleVersion");
    bundleIdentifier_ = stringFor(*info, "CFBundleIdentifier");
    bundleShortIdentifier_ = EncodeExtension::lastItemWithSeparator(bundleIdentifier_, ".");
}

std::string ProductInformation::appVersionNumber() { return shared().bundleVersion(); }

std::string ProductInformation::displayVersion() {
    return "Ver " + appVersionNumber() + " (" + buildVersionCode() + ")";
}

std::string ProductInformation::buildVersionCode() { return buildVersionCodeForDate(kBuildDate); }

std::string ProductInformation::buildVersionCodeForDate(std::string_view date) {
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The fixed positions read below go up to index 10, so a shorter text gives an empty code.
    if (date.size() < 11)
        return {};
    // Stays in the code when the first three letters match no month.
    char month = '?';
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (date.substr(0, 3) == kMonths[i]) {
            month = static_cast<char>('A' + i);
            break;
        }
    }
    std::string code;
    // "Dec 25 2013" gives "3", then "L" for the twelfth month, then "25"; a day padded with a
    // space gets a zero instead.
    code += date[10];
    code += month;
    code += date[4] == ' ' ? '0' : date[4];
    code += date[5];
    return code;
}
