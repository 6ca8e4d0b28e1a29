#pragma once

#include <cstdint>
#include <string>

namespace velbrook::test {

// A real tmpfs of a given size mounted on a folder for the life of the object.
// Mounting needs root; `Mounted()` is false with `Reason()` when it was refused.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, std::uint64_t bytes);
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    ~TmpfsMount();

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace velbrook::test

// Skips the running test, with the reason, when the card could not be mounted.
#define VELBROOK_REQUIRE_MOUNT(mount)                                                              \
    do {                                                                                           \
        if (!(mount).Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << (mount).Reason(); \
    } while (false)
