#include "qtnet/text_encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cctype>

namespace tablelink {

namespace {

constexpr std::string_view kUtf8Name = "utf-8";
constexpr std::string_view kShiftJisName = "shift-jis";

// ICU's name for its table of Windows code page 932: 0x5C is the backslash, 0x8160 is U+FF5E and
// the NEC and IBM extensions (①, ㈱, ⅰ) are there. "Shift_JIS", "cp932" and "MS932" are aliases of
// the same table in Debian's ICU; the JIS table (0x5C as yen) is "ibm-943_P130-1999".
constexpr const char* kCodePage932 = "windows-31j";

constexpr QChar kReplacement(0xFFFD);
// ICU's substitute for some undecodable bytes instead of U+FFFD.
constexpr QChar kIcuSubstitute(0x1A);

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

bool isHalfWidthKatakana(unsigned char b) {
    return b >= 0xA1 && b <= 0xDF;
}

constexpr QStringConverter::Flags kStateless = QStringConverter::Flag::Stateless;

// ICU's table swaps the control codes 0x1A, 0x1C and 0x7F as IBM PC code pages do; Windows keeps
// 0x00-0x7F as ASCII. So ASCII bytes are taken here and only whole multi-byte characters and
// half-width katakana, none of which contains an ASCII control byte, go to ICU.
QString decodeShiftJis(std::string_view bytes) {
    QStringDecoder decoder(kCodePage932, kStateless);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t runStart = 0;
    int runCharacters = 0;
    const auto takeRun = [&](std::size_t end) {
        if (end == runStart)
            return;
        if (!decoder.isValid()) {
            text += QString(runCharacters, kReplacement);
        } else {
            QString run = decoder.decode(
                QByteArrayView(bytes.data() + runStart, static_cast<qsizetype>(end - runStart)));
            text += run.replace(kIcuSubstitute, kReplacement);
        }
        runCharacters = 0;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isLeadByte(b) && i + 1 < bytes.size() &&
            isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            i += 2;
            ++runCharacters;
            continue;
        }
        if (isHalfWidthKatakana(b)) {
            ++i;
            ++runCharacters;
            continue;
        }
        // ASCII, a lead byte without its trail byte (also at the end), or a byte that is never
        // part of a character. A following trail-range byte starts afresh, as ICU and Windows do.
        takeRun(i);
        text += b < 0x80 ? QChar(b) : kReplacement;
        runStart = ++i;
    }
    takeRun(i);
    return text;
}

std::optional<std::string> encodeShiftJis(const QString& text) {
    QStringEncoder encoder(kCodePage932, kStateless);
    if (!encoder.isValid())
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    qsizetype runStart = 0;
    const auto takeRun = [&](qsizetype end) {
        if (end == runStart)
            return;
        const QByteArray run = encoder.encode(QStringView(text).sliced(runStart, end - runStart));
        bytes.append(run.constData(), static_cast<std::size_t>(run.size()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            takeRun(i);
            bytes += static_cast<char>(unit);
            runStart = i + 1;
        }
    }
    takeRun(text.size());
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> encodeUtf8(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf8, kStateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace

std::string_view textEncodingName(WireCharset encoding) {
    return codePageName(encoding);
}

std::optional<WireCharset> textEncodingFromName(std::string_view name) {
    const auto is = [name](std::string_view known) {
        return std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    };
    if (is(kUtf8Name))
        return WireCharset::Utf8;
    if (is(kShiftJisName))
        return WireCharset::ShiftJis;
    return std::nullopt;
}

bool isTextEncodingAvailable(WireCharset encoding) {
    return encoding == WireCharset::Utf8 || QStringDecoder(kCodePage932).isValid();
}

QString decodeText(std::string_view bytes, WireCharset encoding) {
    if (encoding == WireCharset::ShiftJis)
        return decodeShiftJis(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<std::string> encodeText(const QString& text, WireCharset encoding) {
    if (encoding == WireCharset::ShiftJis)
        return encodeShiftJis(text);
    return encodeUtf8(text);
}

bool carriesText(std::string_view text, WireCharset encoding) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return encodeText(decoded, encoding).has_value();
}

} // namespace tablelink
