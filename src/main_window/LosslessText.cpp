/*
 * Maps between byte strings and QString one character at a time, giving bytes outside valid UTF-8
 * a range of lone surrogates of their own.
 */
#include "main_window/LosslessText.h"

#include "common/LetterCase.h"

namespace velbrook {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

}  // namespace

QString ToQString(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const char32_t c = NextChar(bytes, i);
        if (c >= kRawByteBase) {
            // The byte 0xE9 becomes 0xDC00 + 0xE9 = U+DCE9; FromQString subtracts the same base to
            // get it back.
            text += QChar(static_cast<char16_t>(kEscapeBase + (c - kRawByteBase)));
        } else if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(static_cast<char16_t>(c));
        }
    }
    return text;
}

std::string FromQString(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested first, or the low half of a real pair, such as U+DC80, would be taken
        // for an escaped byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            AppendUtf8(bytes, kRawByteBase + (unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            // No byte stands behind such a lone half, so U+FFFD replaces it.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

}  // namespace velbrook
