// The audio thread allocates nothing: every heap allocation made while
// processBlock runs is counted by replacing the global operator new/delete
// and the C allocator of this test program, with the counter armed only
// around the measured calls. The same counter records the largest single
// request, which shows what damaged state data makes the state reader reserve.
//
// AddressSanitizer brings its own allocator, so the counting is left out of
// sanitizer builds and the test is skipped there.

#include <gtest/gtest.h>

#include "processor/HalvoProcessor.h"
#include "processor_test_util.h"
#include "tools/common/MessageLoop.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
 #define HALVO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define HALVO_COUNT_ALLOCATIONS 0
 #endif
#endif

#if ! defined(HALVO_COUNT_ALLOCATIONS) && defined(__GLIBC__)
 #define HALVO_COUNT_ALLOCATIONS 1
#endif

#if ! defined(HALVO_COUNT_ALLOCATIONS)
 #define HALVO_COUNT_ALLOCATIONS 0
#endif

// The counter, the allocator replacements and the tests' helpers exist only
// where the counting does.
#if HALVO_COUNT_ALLOCATIONS

namespace
{
    std::atomic<bool> armed { false };
    std::atomic<long> allocations { 0 };
    std::atomic<long> deallocations { 0 };
    std::atomic<std::size_t> largestRequest { 0 };

    void countAllocation (std::size_t bytes) noexcept
    {
        if (armed.load (std::memory_order_relaxed))
        {
            allocations.fetch_add (1, std::memory_order_relaxed);
            auto largest = largestRequest.load (std::memory_order_relaxed);
            while (bytes > largest && ! largestRequest.compare_exchange_weak (largest, bytes, std::memory_order_relaxed)) {}
        }
    }

    void countDeallocation (void* p) noexcept
    {
        if (p != nullptr && armed.load (std::memory_order_relaxed))
            deallocations.fetch_add (1, std::memory_order_relaxed);
    }

    // Counts allocations made between construction and stop().
    struct AllocationCounter
    {
        AllocationCounter()
        {
            allocations = 0;
            deallocations = 0;
            largestRequest = 0;
            armed = true;
        }

        void stop() { armed = false; }
        ~AllocationCounter() { armed = false; }
    };
}

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    // glibc lets a program replace these four; everything else in its
    // allocator (memalign and friends) still frees through free().
    void* malloc (std::size_t n)                { countAllocation (n); return __libc_malloc (n); }
    void* calloc (std::size_t n, std::size_t s) { countAllocation (n * s); return __libc_calloc (n, s); }
    void* realloc (void* p, std::size_t n)      { countAllocation (n); return __libc_realloc (p, n); }
    void free (void* p)                         { countDeallocation (p); __libc_free (p); }
}

// operator new/delete count on their own and take memory straight from glibc,
// so one allocation is counted once.
namespace
{
    void* allocateOrThrow (std::size_t n)
    {
        countAllocation (n);
        if (void* p = __libc_malloc (n == 0 ? 1 : n))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t n, std::align_val_t alignment)
    {
        countAllocation (n);
        void* p = nullptr;
        const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
        if (posix_memalign (&p, a, n == 0 ? a : n) != 0)
            throw std::bad_alloc();
        return p;
    }

    void release (void* p) noexcept
    {
        countDeallocation (p);
        __libc_free (p);
    }
}

void* operator new (std::size_t n)                                       { return allocateOrThrow (n); }
void* operator new[] (std::size_t n)                                     { return allocateOrThrow (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept       { try { return allocateOrThrow (n); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept     { try { return allocateOrThrow (n); } catch (...) { return nullptr; } }
void* operator new (std::size_t n, std::align_val_t a)                   { return allocateAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a)                 { return allocateAligned (n, a); }
void operator delete (void* p) noexcept                                  { release (p); }
void operator delete[] (void* p) noexcept                                { release (p); }
void operator delete (void* p, std::size_t) noexcept                     { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                   { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept           { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept         { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept              { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept   { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

using namespace halvo_test;

namespace
{
    // Keeps JUCE's timer thread running for as long as it lives, past its
    // start-up. Every processor's parameter state holds a timer; the framework
    // ends the thread with the last timer and starts a new one with the next,
    // and a thread that starts allocates on its own while a block may be being
    // measured. A host keeps the thread: so does this, with a timer of its own
    // whose first callback shows that the thread is up.
    class TimerThreadKeeper : private juce::Timer
    {
    public:
        TimerThreadKeeper()
        {
            startTimer (1);
            running = halvo::messageloop::runUntil ([this] { return fired; }, 5000);
            stopTimer();
        }

        bool isRunning() const { return running; }

    private:
        void timerCallback() override { fired = true; }

        bool fired = false, running = false;
    };

    Signal noiseAndTone (int channels, int numSamples)
    {
        auto s = sine (channels, numSamples, 9000.0, 48000.0, 0.5f);
        const auto n = noise (channels, numSamples, 0.2f, 17);
        for (size_t c = 0; c < s.size(); ++c)
            for (size_t i = 0; i < s[c].size(); ++i)
                s[c][i] += n[c][i];
        return s;
    }
}

#endif

TEST (ProcessorAllocations, ProcessBlockAllocatesNothing)
{
#if ! HALVO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#else
    // The counter itself must see allocations, or a zero below means nothing.
    {
        AllocationCounter counter;
        auto* viaNew = new int (1);
        delete viaNew;
        void* viaMalloc = std::malloc (16);
        std::free (viaMalloc);
        juce::MemoryBlock viaJuce (64);
        viaJuce.setSize (128);
        counter.stop();
        EXPECT_GE (allocations.load(), 3);
        EXPECT_GE (deallocations.load(), 2);
    }

    const TimerThreadKeeper timerThread;
    ASSERT_TRUE (timerThread.isRunning()) << "JUCE's timer thread never called back";

    struct Case
    {
        const char* what;
        juce::AudioChannelSet layout;
        bool listen, bypass;
        int blockSize;
    };

    const Case cases[] = {
        { "stereo",          juce::AudioChannelSet::stereo(), false, false, 512 },
        { "mono",            juce::AudioChannelSet::mono(),   false, false, 512 },
        { "listen",          juce::AudioChannelSet::stereo(), true,  false, 256 },
        { "bypass",          juce::AudioChannelSet::stereo(), false, true,  256 },
        { "one sample",      juce::AudioChannelSet::stereo(), false, false, 1 },
        { "empty block",     juce::AudioChannelSet::stereo(), false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HalvoProcessor p;
        setLayout (p, c.layout);
        setPlain (p, "listen", c.listen ? 1.0f : 0.0f);
        setPlain (p, "bypass", c.bypass ? 1.0f : 0.0f);
        setPlain (p, "threshold", -50.0f);
        p.prepareToPlay (48000.0, 512);

        const int channels = c.layout.size();
        const auto signal = noiseAndTone (channels, std::max (c.blockSize, 1) * 8);
        juce::AudioBuffer<float> buffer (channels, c.blockSize);
        juce::MidiBuffer midi;

        // The first block after preparation is measured too.
        AllocationCounter counter;
        for (int block = 0; block < 8; ++block)
        {
            for (int ch = 0; ch < channels; ++ch)
                std::copy_n (signal[(size_t) ch].data() + block * c.blockSize, c.blockSize, buffer.getWritePointer (ch));
            p.processBlock (buffer, midi);
        }
        counter.stop();

        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (deallocations.load(), 0);
    }
#endif
}

TEST (ProcessorAllocations, DamagedStateReservesNoMoreThanItHolds)
{
#if ! HALVO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#else
    // A value tree whose one property claims a binary value of 2 GB with
    // three bytes behind it, as the framework's reader sees it in a damaged
    // VST3 trailer (the processor's own restore refuses such data earlier).
    const unsigned char bytes[] = { 'T', 0, 1, 1,                          // type "T", one property
                                    'x', 0, 4, 0xff, 0xff, 0xff, 0x7f,     // "x": 2^31 - 1 bytes ...
                                    8, 1, 2, 3 };                          // ... binary, three of them
    AllocationCounter counter;
    const auto tree = juce::ValueTree::readFromData (bytes, sizeof (bytes));
    counter.stop();

    EXPECT_LT (largestRequest.load(), (std::size_t) 4096) << "bytes reserved at once";
    EXPECT_EQ (tree.getProperty ("x").getBinaryData()->getSize(), 3u) << "the bytes that are there are kept";

    HalvoProcessor p;
    setPlain (p, "freq", 4321.0f);
    p.setStateInformation (bytes, (int) sizeof (bytes));
    EXPECT_EQ (plain (p, "freq"), 4321.0f);
#endif
}
