#include "core/errors.h"

#include "core/codepage.h"

#include <cstring>

namespace carnetix {

Fault::Fault(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

FileOpenError::FileOpenError(const QString &path, const QString &reason)
    : Fault(QStringLiteral("Cannot open file ") + path + reason)
{
}

NotRegularFileError::NotRegularFileError(const QString &path)
    : FileOpenError(path, QStringLiteral(" (not a regular file)"))
{
}

FileCreateError::FileCreateError(const QString &path, const QString &reason)
    : Fault(QStringLiteral("Cannot create file ") + path
            + (reason.isEmpty() ? QString() : QStringLiteral(". ") + reason))
    , m_path(path)
    , m_reason(reason)
{
}

FileCreateError FileCreateError::fromErrno(const QString &path, int error)
{
    return FileCreateError(path, error ? QString::fromLocal8Bit(std::strerror(error)) : QString());
}

ConvertError::ConvertError(std::string_view text)
    : Fault(QLatin1Char('\'') + decodeText(text) + QStringLiteral("' is not a valid integer value"))
{
}

ListIndexError::ListIndexError(long long index)
    : Fault(QStringLiteral("List index out of bounds (") + QString::number(index) + QLatin1Char(')'))
    , m_index(index)
{
}

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

} // namespace carnetix
