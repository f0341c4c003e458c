/*
 * Puts a comma before every digit but the first that starts a multiple of three remaining digits:
 * 1234567 becomes 1,234,567.
 */
#include "screen/count_text.h"

namespace inkswap {

std::string WithThousands(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

} // namespace inkswap
