#pragma once
// Checks for the fuzz targets: a broken expectation prints what failed and
// aborts, so that libFuzzer records the input that led there. Unlike
// assert, the checks stay in optimised builds.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, condition);
    std::abort();
}

// Whether a damage text says where: "byte " and the position as people
// read it (1,234,567).
inline bool SaysByte(const std::string& damage, std::size_t at) {
    std::string grouped = std::to_string(at);
    for (std::size_t i = grouped.size(); i > 3; i -= 3) {
        grouped.insert(i - 3, ",");
    }
    const std::string said = "byte " + grouped;
    const std::size_t found = damage.find(said);
    return found != std::string::npos &&
           (found + said.size() == damage.size() || damage[found + said.size()] == ' ');
}

} // namespace fuzzsupport

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::fuzzsupport::Fail(#condition, __FILE__, __LINE__);                                   \
        }                                                                                          \
    } while (false)
