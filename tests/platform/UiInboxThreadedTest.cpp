/*
 * Checks an inbox that takes items from several threads and hands them in batches to a receiver on
 * the user-interface thread. The fixture's receiver keeps each batch apart, so a test can check
 * the grouping as well as the items. Posting alone delivers nothing here: a test has to run the
 * event loop or drain the inbox before it looks.
 */
#include "platform/UiInbox.h"

#include "platform/UiThread.h"
#include "tests/support/TestApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A posted item: which thread posted it, and its place among that thread's items.
using Item = std::pair<int, int>;

class UiInboxTest : public testing::Test
{
protected:
    QApplication &application = ensureTestApplication();
    std::vector<std::vector<Item>> deliveries;
    bool offUiThread = false;
    // Declared last, so that it is destroyed before the members its receiver writes to. The flag
    // stays set after a single call on a wrong thread.
    UiInbox<Item> inbox{[this](std::vector<Item> &items) {
        offUiThread = offUiThread || !isUiThread();
        deliveries.push_back(std::move(items));
    }};

    std::vector<Item> received() const
    {
        std::vector<Item> all;
        for (const std::vector<Item> &delivery : deliveries)
            all.insert(all.end(), delivery.begin(), delivery.end());
        return all;
    }
};

TEST_F(UiInboxTest, ItemsFromManyThreadsArriveOnTheUiThreadEachThreadsInItsOrder)
{
    constexpr int threads = 4;
    constexpr int itemsEach = 2000;
    std::vector<std::thread> posters;
    for (int thread = 0; thread < threads; ++thread) {
        posters.emplace_back([this, thread] {
            for (int item = 0; item < itemsEach; ++item)
                inbox.post({thread, item});
        });
    }
    // Pumps before joining, since delivery needs this thread's loop. It waits for 4 * 2000 = 8000
    // items; a lost one would keep it waiting.
    pumpEventsUntil([this] { return received().size() == threads * itemsEach; });
    for (std::thread &poster : posters)
        poster.join();

    EXPECT_FALSE(offUiThread);
    // Holds the item number due next from each thread. Items of different threads may mix freely,
    // but a swap within one thread breaks the count.
    std::vector<int> next(threads, 0);
    for (const auto &[thread, item] : received())
        EXPECT_EQ(item, next[static_cast<std::size_t>(thread)]++) << "thread " << thread;
    for (const std::vector<Item> &delivery : deliveries)
        EXPECT_FALSE(delivery.empty()) << "a receiver is never called without items";
}

TEST_F(UiInboxTest, WhatWaitsWhenTheQueuedCallRunsArrivesInOneCall)
{
    for (int item = 0; item < 5; ++item)
        inbox.post({0, item});
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (std::vector<Item>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));

    // A drain of its own, as a window's refresh makes it, takes what waits before the queued call.
    inbox.post({1, 0});
    // The call queued by the post still runs afterwards and finds nothing; the count of two
    // deliveries shows that it did not reach the receiver.
    inbox.drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(received().back(), (Item{1, 0}));
    EXPECT_EQ(deliveries.size(), 2u);
}

TEST_F(UiInboxTest, DiscardedItemsNeverArrive)
{
    inbox.post({0, 0});
    inbox.post({0, 1});
    inbox.discard();
    // Posted after the discard, this item must still get a call that delivers it.
    inbox.post({0, 2});
    QCoreApplication::processEvents();
    EXPECT_EQ(received(), (std::vector<Item>{{0, 2}}));
}

TEST(UiInboxLifetimeTest, AnInboxGoneBeforeItsQueuedCallIsNotCalled)
{
    ensureTestApplication();
    bool called = false;
    auto inbox = std::make_unique<UiInbox<int>>([&called](std::vector<int> &) { called = true; });
    inbox->post(1);
    // The call is still queued when the inbox goes, so running the loop would reach a destroyed
    // object if the call were not dropped.
    inbox.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
