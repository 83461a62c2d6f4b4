#include "core/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace carnetix {

namespace {

// One converter each, reused: everything runs on the user-interface thread.
QStringDecoder &decoder()
{
    static QStringDecoder d(CodePageName, QStringConverter::Flag::Stateless);
    return d;
}

QStringEncoder &encoder()
{
    static QStringEncoder e(CodePageName, QStringConverter::Flag::Stateless);
    return e;
}

// ICU writes SUB (0x1A) for a character the code page lacks.
constexpr char Substitute = '\x1A';

std::string encodeEach(const QString &text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    QStringEncoder &e = encoder();
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QStringView one = QStringView(text).mid(i, len);
        e.resetState();
        const QByteArray bytes = e.encode(one);
        if (bytes.size() != 1 || (bytes.at(0) == Substitute && one != QStringView(u"\x1A")))
            out += '?';
        else
            out += bytes.at(0);
        i += len - 1;
    }
    e.resetState();
    return out;
}

std::array<unsigned char, 256> buildFoldTable()
{
    // Decode every byte once; the folded byte is the one that decodes to the
    // lower-case character, if the code page has it.
    std::array<QChar, 256> chars;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString s = decodeText(std::string_view(&byte, 1));
        chars[std::size_t(b)] = s.size() == 1 ? s.at(0) : QChar();
    }
    std::array<unsigned char, 256> table;
    for (int b = 0; b < 256; ++b) {
        table[std::size_t(b)] = static_cast<unsigned char>(b);
        const QChar lower = chars[std::size_t(b)].toLower();
        if (lower == chars[std::size_t(b)])
            continue;
        for (int c = 0; c < 256; ++c) {
            if (chars[std::size_t(c)] == lower) {
                table[std::size_t(b)] = static_cast<unsigned char>(c);
                break;
            }
        }
    }
    return table;
}

} // namespace

QString decodeText(std::string_view bytes)
{
    QStringDecoder &d = decoder();
    d.resetState();
    QString text = d.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    d.resetState();
    return text;
}

std::string encodeText(const QString &text)
{
    QStringEncoder &e = encoder();
    e.resetState();
    const QByteArray bytes = e.encode(text);
    // Qt 6.4 keeps hasError() set after resetState(), so look at the output.
    const bool failed = bytes.contains(Substitute);
    e.resetState();
    if (failed)
        return encodeEach(text);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

const std::array<unsigned char, 256> &foldTable()
{
    static const std::array<unsigned char, 256> table = buildFoldTable();
    return table;
}

unsigned char foldByte(unsigned char byte)
{
    return foldTable()[byte];
}

} // namespace carnetix
