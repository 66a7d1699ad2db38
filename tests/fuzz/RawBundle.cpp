/*
 * Loads a built VST3 bundle through rawvst3 and drives it as a bare host would, so that fuzzed
 * state data can be restored into it and the result checked. Impl::load creates the module and the
 * instance, queries the audio processor, sets up realtime 32-bit processing at 48 kHz in
 * 256-sample blocks and activates it; its message, empty on success, marks whether the bundle is
 * usable. restoreAndCheck hands the bytes first to the component and then to the controller
 * through one in-memory stream rewound between them, then check reads every parameter's normalised
 * value and processes one stereo block, returning any problems as text. saveState writes the
 * component's state into a fresh stream and returns its bytes.
 */
#include "RawBundle.h"

#include "tools/rawvst3/RawVst3.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace halvo::fuzz
{
using namespace Steinberg;

namespace
{
// Interface ids are compared byte for byte over the whole TUID array.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// A host-side memory stream, sizeable as most hosts' streams are (the
// framework then reads the whole state in one go).
class MemoryStream final : public IBStream, public ISizeableStream
{
public:
    MemoryStream() = default;
    MemoryStream (const void* data, std::size_t size)
        : bytes (static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Hands out the IBStream view for the base and stream ids and the ISizeableStream view for
        // its own id, adding a reference on each success.
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, IBStream_iid))
            *obj = static_cast<IBStream*> (this);
        else if (sameIid (iid, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    // Lives on the caller's stack; references are counted only for balance.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // A seek may leave the position past the end; then nothing is available and the read
        // reports zero bytes with kResultOk.
        const auto available = position < (int64) bytes.size() ? (int64) bytes.size() - position : 0;
        // For example, with 100 bytes at position 90 a request for 32 gives n = 10, and a negative
        // request reads nothing.
        const auto n = std::max<int64> (0, std::min<int64> (numBytes, available));
        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // A write past the end grows the vector; the gap left by a seek beyond the end is
        // zero-filled by resize.
        const auto end = (size_t) position + (size_t) numBytes;
        if (end > bytes.size())
            bytes.resize (end);
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position = (int64) end;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set or current is measured from the end.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
        // Only negative positions are refused; positions past the end are allowed.
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultTrue;
    }
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultOk;
    }
    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        if (size < 0)
            return kInvalidArgument;
        bytes.resize ((size_t) size);
        return kResultOk;
    }

    std::vector<std::uint8_t> bytes;

private:
    int64 position = 0;
    uint32 refs = 1;
};

// Also the length of every input and output buffer and the maximum block size given in the setup.
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;
} // namespace

struct RawBundle::Impl
{
    // Declared in the order of creation: destroyed in reverse, the module last.
    std::unique_ptr<rawvst3::Module> module;
    std::unique_ptr<rawvst3::Instance> instance;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    rawvst3::Ref<Vst::IAudioProcessor> processor;
    bool active = false;

    std::vector<float> in[2], out[2];
    unsigned noiseState = 12345;

    ~Impl()
    {
        // Undoes load in reverse, processing off before deactivation, and only if activation was
        // reached.
        if (active)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
    }

    std::string load (const std::string& bundlePath)
    {
        // The module is kept even when it fails to load; the destructor order above then releases
        // it last.
        module = std::make_unique<rawvst3::Module> (bundlePath);
        if (! module->isLoaded())
            return module->getError();

        const auto classes = module->getClasses();
        const auto* componentClass = rawvst3::findClass (classes, kVstAudioEffectClass);
        if (componentClass == nullptr)
            return "no audio component class";

        instance = std::make_unique<rawvst3::Instance> (*module->getFactory(), componentClass->cid);
        if (! instance->isReady())
            return instance->getError();
        component = instance->getComponent();
        controller = instance->getController();

        processor = rawvst3::query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        if (! processor)
            return "no audio processor interface";

        // Realtime mode, 32-bit samples, blockSize as the maximum block and the fixed rate.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk)
            return "setupProcessing refused";
        if (component->setActive (true) != kResultOk)
            return "activation refused";
        // Set as soon as activation succeeds, so the destructor deactivates whatever happens
        // afterwards.
        active = true;
        processor->setProcessing (true);

        // Sized once; check overwrites the inputs on each call.
        for (auto* v : { &in[0], &in[1], &out[0], &out[1] })
            v->assign (blockSize, 0.0f);
        return {};
    }

    std::string check()
    {
        std::ostringstream problems;

        // Parameters whose info cannot be read are skipped; a value that is not finite or lies
        // outside 0..1 is reported by id.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;
            const auto v = controller->getParamNormalized (info.id);
            if (! std::isfinite (v) || v < 0.0 || v > 1.0)
                problems << "parameter " << info.id << " has normalised value " << v << "; ";
        }

        // One block of a sibilant-like signal: noise plus a loud 7 kHz tone.
        for (int n = 0; n < blockSize; ++n)
        {
            // noiseState persists across calls, so each check gets a new stretch of noise; 16 bits
            // from above the lowest 8 give noise in -0.5..0.5.
            noiseState = noiseState * 1664525u + 1013904223u;
            const auto noise = (float) ((noiseState >> 8) & 0xffff) / 65536.0f - 0.5f;
            const auto tone = 0.6f * (float) std::sin (2.0 * 3.141592653589793 * 7000.0 * n / sampleRate);
            // Noise is added on the left and subtracted on the right, so the channels differ while
            // the tone is shared.
            in[0][(size_t) n] = tone + 0.2f * noise;
            in[1][(size_t) n] = tone - 0.2f * noise;
        }
        float* inPtrs[2] = { in[0].data(), in[1].data() };
        float* outPtrs[2] = { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPtrs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPtrs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;

        // Only the return code and the finiteness of the output are checked, not its level.
        if (processor->process (data) != kResultOk)
            problems << "process refused; ";
        for (auto& channel : out)
            if (! std::all_of (channel.begin(), channel.end(), [] (float s) { return std::isfinite (s); }))
                problems << "output not finite; ";

        return problems.str();
    }
};

RawBundle::RawBundle (const std::string& bundlePath) : impl (std::make_unique<Impl>())
{
    // load's message becomes error; isLoaded tests only that it is empty.
    error = impl->load (bundlePath);
}

RawBundle::~RawBundle() = default;

bool RawBundle::isLoaded() const noexcept { return error.empty(); }

std::string RawBundle::restoreAndCheck (const void* data, std::size_t size)
{
    if (! isLoaded())
        return "bundle not loaded: " + error;

    MemoryStream stream (data, size);
    // The result of each setState call is ignored: the check that follows reports the state the
    // plugin ended in.
    impl->component->setState (&stream);
    // Rewinds so the controller reads the same bytes from the start.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    impl->controller->setComponentState (&stream);
    return impl->check();
}

std::vector<std::uint8_t> RawBundle::saveState()
{
    MemoryStream stream;
    // An unloaded bundle gives an empty vector.
    if (isLoaded())
        impl->component->getState (&stream);
    return stream.bytes;
}

// The path is fixed at build time by a macro.
std::string defaultBundlePath() { return HALVO_VST3_BUNDLE_PATH; }

} // namespace halvo::fuzz
