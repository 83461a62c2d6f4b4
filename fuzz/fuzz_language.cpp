// Language files: loaded as text lines the way the program loads them, then
// read line by line in the order the main window applies them.
#include "core/codepage.h"
#include "core/errors.h"
#include "core/textlines.h"
#include "lang/languagefiles.h"
#include "lang/languageorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace carnetix;

namespace {
std::unique_ptr<QTemporaryDir> folder;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = std::make_unique<QTemporaryDir>();
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    // Through the file, as the language menu loads it.
    const QString path = folder->filePath(QStringLiteral("fuzz.tlg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            std::abort();
    }
    const TextLines lines = loadLanguageFile(path);
    const TextLines direct = TextLines::fromBytes(bytes);
    if (lines.size() != direct.size())
        std::abort();

    LanguageReader reader(lines);
    std::size_t taken = 0;
    try {
        for (const int line : LanguageReadOrder) {
            const QString text = reader.take(line);
            // Every byte comes back unchanged when the text is stored again.
            if (encodeText(text) != lines.at(std::size_t(line)) || lines.at(std::size_t(line)) != direct.at(std::size_t(line)))
                std::abort();
            ++taken;
        }
        reader.finish();
    } catch (const ListIndexError &) {
        // A short file stops at the first line of the order that it lacks.
        if (std::size_t(LanguageReadOrder[taken]) < lines.size())
            std::abort();
    }
    for (std::size_t k = 0; k < taken; ++k)
        if (std::size_t(LanguageReadOrder[k]) >= lines.size())
            std::abort();
    if (reader.step() != taken)
        std::abort();
    return 0;
}
