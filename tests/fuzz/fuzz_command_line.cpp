// The command line: any arguments are either understood or a usage error.
#include <cstdint>

#include "FuzzCheck.h"
#include "command_line/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments = velbrook::fuzz::Parts(data, size);
    try {
        const auto line = velbrook::ParseCommandLine(arguments);
        const auto margin = velbrook::Given(line.fill, velbrook::kKeepFreeMBSetting);
        if (margin) velbrook::fuzz::Expect(*margin <= 1'000'000, "a margin in range");
    } catch (const velbrook::UsageError&) {
    }
    return 0;
}
