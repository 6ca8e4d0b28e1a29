/*
 * Gives a test a folder of its own and the helpers that fill, list and read files. The constructor
 * claims a new folder and the destructor removes it, so paths taken from it hold only while the
 * object lives. Both writers create missing parent folders first, so a caller can name a nested
 * file straight away.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace velbrook::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("velbrook-test-" + std::to_string(entropy()));
        // Made anew or not at all: an existing folder is never taken over.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder could be made");
}

TempDir::~TempDir() {
    // A failed removal lands in this code instead of being thrown, since an exception leaving a
    // destructor would end the test program.
    std::error_code error;
    fs::remove_all(path_, error);
}

void WriteFile(const fs::path& path, std::size_t size, unsigned seed) {
    fs::create_directories(path.parent_path());
    std::vector<char> bytes(size);
    // Unsigned arithmetic wraps, so the same seed and size give the same bytes on every run; seed
    // 0 starts from state 1.
    unsigned state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps.
        byte = static_cast<char>(state >> 16);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::directory_entry> EntriesOf(const fs::path& folder) {
    if (!fs::is_directory(folder)) throw std::runtime_error("no folder " + folder.string());
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        entries.push_back(*entry);
    }
    return entries;
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace velbrook::test
