/*
 * Checks that outcomeOf turns what a task returns or throws into an Outcome value, so that taking
 * the result does not throw. answerLater suspends before it does either, and runTask drives the
 * wrapped task to its end.
 */
#include "foundation/cancellation.h"
#include "foundation/outcome.h"

#include "support/taskrunner.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Answers after a pause, so the outcome is taken over a real suspension.
QCoro::Task<int> answerLater(int value, bool fail)
{
    co_await sleepFor(5ms, CancellationToken());
    if (fail)
        throw std::runtime_error("refused");
    co_return value;
}

} // namespace

TEST(Outcome, KeepsTheValueOrWhatTheTaskThrew)
{
    struct Row
    {
        const char *name;
        bool fail;
    };
    const Row rows[] = {{"answered", false}, {"threw", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // There are two layers: runTask reports on the wrapping task, which must succeed even when
        // answerLater threw, and its value is the Outcome holding the number or the exception.
        const auto outcome = runTask(outcomeOf(answerLater(7, row.fail)));
        ASSERT_TRUE(outcome.ok()) << "the error passed through instead of being kept";
        const Outcome<int> &kept = outcome.value();
        EXPECT_EQ(bool(kept.error), row.fail);
        EXPECT_EQ(kept.value, row.fail ? std::nullopt : std::optional<int>(7));
        if (row.fail) {
            try {
                std::rethrow_exception(kept.error);
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "refused");
            }
        }
    }
}

TEST(Outcome, TasksStartedSideBySideAreTakenInTurn)
{
    // Both run while the first is awaited; the second has ended by then.
    QCoro::Task<Outcome<int>> first = outcomeOf(answerLater(1, false));
    QCoro::Task<Outcome<int>> second = outcomeOf(answerLater(2, true));
    const auto a = runTask(std::move(first));
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value().value, 1);
    // The exception has waited inside the finished task until now, so failing early loses nothing.
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(b.ok());
    EXPECT_TRUE(b.value().error);
}
