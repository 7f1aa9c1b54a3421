#include "report/output/rowblocks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "report/output/reportwriters.h"

namespace {

constexpr int kBlockRows = 2048;
// Below this a second thread does not pay for its start.
constexpr int kTwoThreadRows = 8 * kBlockRows;

} // namespace

void WriteRowBlocks(int rows, ReportOutput &out,
                    const std::function<void(int from, int to, std::string &text)> &make)
{
    const int blocks = (rows + kBlockRows - 1) / kBlockRows;
    const auto range = [&](int block, std::string &text) {
        text.clear();
        make(block * kBlockRows, std::min(rows, (block + 1) * kBlockRows), text);
    };
    std::string text;
    if (rows < kTwoThreadRows || std::thread::hardware_concurrency() < 2) {
        for (int block = 0; block < blocks; ++block) {
            range(block, text);
            out.append(text);
        }
        return;
    }
    // The helper makes the odd blocks, into two slots in turn, so it can be
    // one block ahead of the writing; this thread makes the even ones and
    // writes every block in order.
    struct Slot {
        std::string text;
        bool ready = false;
    };
    Slot slots[2];
    std::mutex mutex;
    std::condition_variable changed;
    std::thread helper([&]() {
        for (int block = 1, turn = 0; block < blocks; block += 2, turn ^= 1) {
            Slot &slot = slots[turn];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&]() { return !slot.ready; });
            }
            range(block, slot.text);
            {
                const std::lock_guard lock(mutex);
                slot.ready = true;
            }
            changed.notify_all();
        }
    });
    for (int block = 0, turn = 0; block < blocks; block += 2, turn ^= 1) {
        range(block, text);
        out.append(text);
        if (block + 1 >= blocks)
            break;
        Slot &slot = slots[turn];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&]() { return slot.ready; });
        }
        out.append(slot.text);
        {
            const std::lock_guard lock(mutex);
            slot.ready = false;
        }
        changed.notify_all();
    }
    helper.join();
}
