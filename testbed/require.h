// Where a group of tests must run (CI), a test of it that cannot run fails
// with its reason instead of skipping. PELNOR_REQUIRE names the groups, comma
// separated: root, lab, wine, x, tools, or all. Read by the tests themselves, so it
// holds under a plain ctest too. Every skip goes through these macros.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace pelnor::testing {

// The groups a test can need.
inline constexpr std::string_view NeedsRoot = "root";    // namespaces, mounts
inline constexpr std::string_view NeedsLab = "lab";      // the lab's network
inline constexpr std::string_view NeedsWine = "wine";    // wine and a Windows build
inline constexpr std::string_view NeedsX = "x";          // an X server and its tools
inline constexpr std::string_view NeedsTools = "tools";  // packages the test command installs

// Whether the comma-separated list names the group (or, where it takes
// "all", all groups).
inline bool Names(std::string_view list, std::string_view group, bool all) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view named = list.substr(0, comma);
        if (named == group || (all && named == "all")) {
            return true;
        }
        list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
    }
    return false;
}

inline bool Required(std::string_view group, const char* list = std::getenv("PELNOR_REQUIRE")) {
    return list != nullptr && Names(list, group, true);
}

// A test declared with pelnor_test or pelnor_gtest gets its NEEDS as
// PELNOR_NEEDS; one started otherwise may skip for any group.
inline bool Declared(std::string_view group, const char* needs = std::getenv("PELNOR_NEEDS")) {
    return needs == nullptr || Names(needs, group, false);
}

inline std::string MustRun(std::string_view group, std::string_view why) {
    return "the group '" + std::string(group) +
           "' must run here (PELNOR_REQUIRE), but: " + std::string(why);
}

inline std::string Undeclared(std::string_view group, std::string_view why) {
    return "skips for the group '" + std::string(group) +
           "', which the test's NEEDS (PELNOR_NEEDS) does not name: " + std::string(why);
}

}  // namespace pelnor::testing

// GoogleTest: skips, or fails where the group must run or the test does not
// declare it; returns either way.
#define PELNOR_GTEST_SKIP(group, why)                                         \
    do {                                                                      \
        const std::string pelnorWhy_ = (why);                                 \
        if (!::pelnor::testing::Declared(group)) {                            \
            GTEST_FAIL() << ::pelnor::testing::Undeclared(group, pelnorWhy_); \
        }                                                                     \
        if (::pelnor::testing::Required(group)) {                             \
            GTEST_FAIL() << ::pelnor::testing::MustRun(group, pelnorWhy_);    \
        }                                                                     \
        GTEST_SKIP() << pelnorWhy_;                                           \
    } while (false)

// Qt Test: the same.
#define PELNOR_QSKIP(group, why)                                             \
    do {                                                                     \
        const std::string pelnorWhy_ = (why);                                \
        if (!::pelnor::testing::Declared(group)) {                           \
            QFAIL(::pelnor::testing::Undeclared(group, pelnorWhy_).c_str()); \
        }                                                                    \
        if (::pelnor::testing::Required(group)) {                            \
            QFAIL(::pelnor::testing::MustRun(group, pelnorWhy_).c_str());    \
        }                                                                    \
        QSKIP(pelnorWhy_.c_str());                                           \
    } while (false)

// A case that this run of the test does not ask for (a variant that another
// run of the same program covers), which no requirement can make run.
#define PELNOR_GTEST_NOT_THIS_RUN(why) GTEST_SKIP() << (why)
#define PELNOR_QSKIP_NOT_THIS_RUN(why) QSKIP(why)
