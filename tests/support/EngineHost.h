#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/WindowsApi.h"
#include "scripting/ObjectFactory.h"
#include "support/TempDir.h"

namespace velbrook::test {

// The real host layer of the system the tests run on, set up for the
// engine: a music folder in `dir` and a card seen as the removable drive E:,
// whose root is the card folder. One implementation per host.
class EngineHost {
public:
    explicit EngineHost(const TempDir& dir);
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;
    ~EngineHost();

    // Empty when the host is ready; otherwise why the tests cannot run here.
    std::string Unavailable() const;

    std::filesystem::path Music() const;
    // The card folder, as the test reaches it.
    std::filesystem::path Card() const;
    // The path text the program uses for a host path.
    std::string TextOf(const std::filesystem::path& path) const;

    // Puts a fresh card of `bytes` on E:; empty when it did, else why not.
    std::string MountCard(std::uint64_t bytes);
    // Makes the mounted card read-only, as a card whose lock switch was set.
    bool MakeCardReadOnly();

    WindowsApi* api = nullptr;
    ObjectFactory* factory = nullptr;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace velbrook::test
