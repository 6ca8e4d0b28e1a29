// Letter-case folding: folding twice is folding once, and a text equals and
// hashes like its folded self.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "common/LetterCase.h"
#include "common/PathText.h"

// Any bytes are used as they come, valid UTF-8 or not, so the folding rules are tested on raw
// bytes too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velbrook::fuzz::Expect;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string folded = velbrook::FoldCase(text);
    Expect(velbrook::FoldCase(folded) == folded, "folding twice is folding once");
    Expect(velbrook::EqualsIgnoringCase(text, folded), "a text equals its folded self");
    // Texts that compare equal must share a hash, or a hash table that ignores case would look in
    // the wrong bucket.
    Expect(velbrook::HashIgnoringCase(text) == velbrook::HashIgnoringCase(folded), "and hashes alike");
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = velbrook::NextChar(text, i);
        // Tested per character, since FoldCase on whole texts doesn't show what UpperCase does
        // alone.
        Expect(velbrook::UpperCase(velbrook::UpperCase(c)) == velbrook::UpperCase(c), "upper case is stable");
    }
    return 0;
}
