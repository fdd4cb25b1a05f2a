/*
 * Gives a table's date as text, with the fraction of a second rounded down first.
 */
#include "sharing/webexport/FileSortUtility.h"

#include <cmath>

#include "sharing/webexport/HttpText.h"

namespace sharing::webexport {

std::string FileSortUtility::formattedDate() const { return MediumDate(static_cast<std::time_t>(std::floor(mDate))); }

}  // namespace sharing::webexport
