#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace halvo::fuzz
{

// The built VST3 bundle driven through its raw VST3 interfaces, the way a host
// restores a project: IComponent::setState with the stored bytes, then the edit
// controller's setComponentState with the same bytes. Nothing of JUCE's hosting
// layer sits in between, so the bytes reach the framework's VST3 wrapper (its
// "JUCEPrivateData" trailer handling) and the processor exactly as given.
//
// One instance is created, connected, set up and activated once; every
// restore goes to that live instance, as with a host that loads a project into
// an open plug-in.
class RawBundle
{
public:
    explicit RawBundle (const std::string& bundlePath);
    ~RawBundle();

    bool isLoaded() const noexcept;
    const std::string& getError() const noexcept { return error; }

    // Restores `size` bytes as the component state. Returns a description of
    // every broken promise found afterwards (empty when there is none): a
    // parameter whose normalised value is not finite or lies outside 0..1, or a
    // processed block whose output is not finite.
    std::string restoreAndCheck (const void* data, std::size_t size);

    // IComponent::getState of the live instance (the host's saved state).
    std::vector<std::uint8_t> saveState();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string error;
};

// The bundle of this build, as set by the build system.
std::string defaultBundlePath();

} // namespace halvo::fuzz
