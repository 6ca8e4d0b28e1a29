#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velbrook {

// An append-only list of path texts, each stored once, back to back in
// blocks of memory: 100,000 paths cost little more than their bytes, and
// growing never copies the texts already stored.
class PathStore {
public:
    void Add(std::string_view first, std::string_view second = {});
    std::size_t Count() const { return spans_.size(); }
    // Valid for as long as the store lives.
    std::string_view At(std::size_t index) const;

private:
    struct Span {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
    };

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockSize_ = 0;
    std::size_t used_ = 0;
    std::vector<Span> spans_;
};

}  // namespace velbrook
