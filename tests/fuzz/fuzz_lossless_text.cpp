// Path texts through the window: any bytes come back from the window's text
// as themselves, and any edit of such texts (pieces joined, cut anywhere)
// reads as bytes whose text, shown again, reads as the same bytes.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "main_window/LosslessText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velbrook::FromQString;
    using velbrook::ToQString;
    using velbrook::fuzz::Expect;
    const auto parts = velbrook::fuzz::Parts(data, size);
    QString edited;
    for (const auto& part : parts) {
        Expect(FromQString(ToQString(part)) == part, "bytes come back as themselves");
        const QString shown = ToQString(part);
        edited += shown.mid(static_cast<qsizetype>(part.size() % 3), shown.size() / 2 + 1);
    }
    const std::string bytes = FromQString(edited);
    const QString again = ToQString(bytes);
    Expect(FromQString(again) == bytes, "an edited text, shown as read, reads as the same bytes");
    Expect(ToQString(FromQString(again)) == again, "a text shown as read stays as it is");
    return 0;
}
