#include "GuardedMapping.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

// The mappings the SIGBUS handler may mend, in a fixed table it can read
// without locks or allocation. A mapping that finds no free slot is not
// made, and its reader reads the file instead.
struct TGuardSlot {
    std::atomic<bool> Used{false};
    std::atomic<std::uintptr_t> Begin{0};
    std::atomic<std::uintptr_t> End{0};
    std::atomic<bool> Changed{false};
};

namespace {

constexpr int kSlots = 256;
TGuardSlot gSlots[kSlots];
struct sigaction gPrevious;
long gPageSize = 4096;

// Runs on the thread that touched a page the file no longer has: the page
// becomes one of zeros, readable, and the faulting read goes on with it.
// Only calls that are safe in a signal handler on Linux are made here.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (TGuardSlot& slot : gSlots) {
        if (!slot.Used.load(std::memory_order_acquire) || address < slot.Begin.load(std::memory_order_relaxed) ||
            address >= slot.End.load(std::memory_order_relaxed))
            continue;
        void* page = reinterpret_cast<void*>(address & ~std::uintptr_t(gPageSize - 1));
        if (mmap(page, size_t(gPageSize), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.Changed.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not a page of a guarded mapping: whatever handled the signal before.
    if ((gPrevious.sa_flags & SA_SIGINFO) && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gPageSize = sysconf(_SC_PAGESIZE);
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPrevious);
    });
}

} // namespace

TGuardedMapping::~TGuardedMapping()
{
    Unmap();
}

bool TGuardedMapping::Map(int fd, qint64 size)
{
    Unmap();
    if (fd < 0 || size <= 0)
        return false;
    InstallHandler();
    TGuardSlot* slot = nullptr;
    for (TGuardSlot& candidate : gSlots) {
        bool expected = false;
        if (candidate.Used.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
            slot = &candidate;
            break;
        }
    }
    if (!slot)
        return false;
    void* data = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        slot->Used.store(false, std::memory_order_release);
        return false;
    }
    slot->Changed.store(false, std::memory_order_relaxed);
    slot->Begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_relaxed);
    slot->End.store(reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size), std::memory_order_release);
    FData = static_cast<uchar*>(data);
    FSize = size;
    FSlot = slot;
    return true;
}

void TGuardedMapping::Unmap()
{
    if (!FData)
        return;
    // The slot is given up before the pages, so the handler never mends a
    // range that may belong to another mapping by then.
    FSlot->Begin.store(0, std::memory_order_relaxed);
    FSlot->End.store(0, std::memory_order_relaxed);
    FSlot->Used.store(false, std::memory_order_release);
    munmap(FData, size_t(FSize));
    FData = nullptr;
    FSize = 0;
    FSlot = nullptr;
}

bool TGuardedMapping::Changed() const
{
    return FSlot && FSlot->Changed.load(std::memory_order_acquire);
}
