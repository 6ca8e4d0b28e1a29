#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velbrook::fuzz {

// Stops the fuzzer with the property that failed; libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* property) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

inline void Expect(bool holds, const char* property) {
    if (!holds) Broken(property);
}

// The input's parts between NUL bytes.
inline std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(data[i]);
        }
    }
    return parts;
}

}  // namespace velbrook::fuzz
