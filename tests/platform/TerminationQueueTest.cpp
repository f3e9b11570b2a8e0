/*
 * Checks how a queue is claimed by name, filled through that name and read through the object that
 * create returns. Posting needs only the name of an open queue, while reading needs the object
 * itself. A name stays taken from create until the queue is closed or destroyed; the tests share
 * one name, so each relies on the one before having let it go.
 */
#include "platform/system/TerminationQueue.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

const std::string queueName = "\\QUEUES\\KOBRANT.QUE";

TEST(TerminationQueueTest, ANameServesOneOpenQueueAtATime)
{
    SystemResult<TerminationQueue> first = TerminationQueue::create(queueName);
    ASSERT_EQ(first.error, 0);
    EXPECT_EQ(TerminationQueue::create(queueName).error, EEXIST);
    // Another name is free while the first queue is open. The queue made here lives only to the
    // end of the statement.
    EXPECT_EQ(TerminationQueue::create("\\QUEUES\\OTHER.QUE").error, 0);

    first.value.close();
    EXPECT_EQ(TerminationQueue::create(queueName).error, 0);
}

TEST(TerminationQueueTest, DestroyingTheQueueFreesItsName)
{
    {
        // No close() here: leaving the inner scope has to release the name.
        SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
        ASSERT_EQ(queue.error, 0);
    }
    EXPECT_EQ(TerminationQueue::create(queueName).error, 0);
}

TEST(TerminationQueueTest, ElementsAreReadFirstInFirstOut)
{
    SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
    ASSERT_EQ(queue.error, 0);
    ASSERT_EQ(TerminationQueue::post(queueName, {1, 0}), 0);
    // The largest 16-bit result has to come back as 65535, not as -1.
    ASSERT_EQ(TerminationQueue::post(queueName, {2, 0xFFFF}), 0);

    const SystemResult<TerminationElement> first = queue.value.read();
    const SystemResult<TerminationElement> second = queue.value.read();
    ASSERT_EQ(first.error, 0);
    ASSERT_EQ(second.error, 0);
    EXPECT_EQ(first.value.sessionId, 1);
    EXPECT_EQ(first.value.resultCode, 0);
    EXPECT_EQ(second.value.sessionId, 2);
    EXPECT_EQ(second.value.resultCode, 0xFFFF);
}

TEST(TerminationQueueTest, PostingNeedsAnOpenQueue)
{
    EXPECT_EQ(TerminationQueue::post(queueName, {1, 0}), ENOENT);
    SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
    queue.value.close();
    EXPECT_EQ(TerminationQueue::post(queueName, {1, 0}), ENOENT);
}

TEST(TerminationQueueTest, AReopenedNameStartsEmpty)
{
    SystemResult<TerminationQueue> old = TerminationQueue::create(queueName);
    // This element is still unread at the close. If it outlived its queue, the read below would
    // give session 1 instead of 2.
    ASSERT_EQ(TerminationQueue::post(queueName, {1, 1}), 0);
    old.value.close();

    SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
    ASSERT_EQ(TerminationQueue::post(queueName, {2, 2}), 0);
    EXPECT_EQ(queue.value.read().value.sessionId, 2);
}

TEST(TerminationQueueTest, AClosedOrNeverOpenedQueueCannotBeRead)
{
    TerminationQueue never;
    EXPECT_EQ(never.read().error, EBADF);

    SystemResult<TerminationQueue> queue = TerminationQueue::create(queueName);
    // An element is waiting when the queue closes, so EBADF shows that closing cuts off unread
    // elements too.
    ASSERT_EQ(TerminationQueue::post(queueName, {1, 0}), 0);
    queue.value.close();
    EXPECT_EQ(queue.value.read().error, EBADF);
}

} // namespace
