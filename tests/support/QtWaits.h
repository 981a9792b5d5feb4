#pragma once

// Qt's QTRY_* waits report a wait that ran out to Qt's own test log and return, which a gtest
// program never reads: the test would end early and pass. Included after <QTest>, these take
// their place: they wait the same way (events processed, 5 s unless told) and fail the test
// when the wait runs out.

#include <QTest>
#include <gtest/gtest.h>
#include <type_traits>

namespace tindral::test {
// Equal as QCOMPARE has it: floating-point values within a relative margin.
template <class A, class B>
bool waitedValuesEqual(const A& actual, const B& expected)
{
    if constexpr (std::is_floating_point_v<A> || std::is_floating_point_v<B>)
        return qFuzzyCompare(double(actual), double(expected));
    else
        return actual == expected;
}
} // namespace tindral::test

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                     \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, (timeout)))      \
        << "waited " << (timeout) << " ms for: " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                           \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, (timeout)))      \
        << "waited " << (timeout) << " ms for: " #expr " (" << (message) << ")"
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                        \
    do {                                                                                            \
        const bool equal_ = QTest::qWaitFor(                                                        \
            [&]() -> bool { return ::tindral::test::waitedValuesEqual((actual), (expected)); }, (timeout)); \
        ASSERT_TRUE(equal_) << "waited " << (timeout) << " ms for " #actual " ("                    \
                            << ::testing::PrintToString(actual) << ") to be " #expected " ("       \
                            << ::testing::PrintToString(expected) << ")";                           \
    } while (false)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
