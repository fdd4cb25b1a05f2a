/*
 * Saves a recording's name and duration as XML text and reads them back, and compares UTF-8
 * strings regardless of case.
 */
#include "libraries/recordings/DJRecordingItem.h"

#include "foundation/xml/NXXmlNode.h"
#include "foundation/xml/XmlArchiver.h"

#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

std::string DJRecordingItem::xmlSave() const {
    std::string xml;
    CXXmlArchiver::addXmlChunkWithString(xml, "name", CXXmlArchiver::escapeXmlText(mName));
    CXXmlArchiver::addXmlChunkWithString(xml, "duration", CXXmlArchiver::escapeXmlText(mDuration));
    return xml;
}

void DJRecordingItem::xmlLoad(const NXXmlNode& item) {
    // A missing element gives an empty string, so loading never leaves an earlier value standing.
    mName = item.namedText("name").value_or(std::string());
    mDuration = item.namedText("duration").value_or(std::string());
}

namespace DJRecsSorter {

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    const auto wide = [](std::string_view s) {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    };
    // Negative, zero or positive as for strcmp; "Mix" and "mix" give 0.
    return wide(a).caseCompare(wide(b), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER);
}

}  // namespace DJRecsSorter
