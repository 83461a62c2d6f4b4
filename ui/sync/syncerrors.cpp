#include "ui/sync/syncerrors.h"

#include "core/fieldtext.h"
#include "ui/dialogs.h"

namespace carnetix {

namespace {

// The TLS library's reasons in the user's language, each once.
QString certificateReasons(const DavError &error, const TextTable &texts)
{
    namespace L = TextLine;
    QStringList reasons;
    auto add = [&](int line) {
        const QString text = texts.text(line);
        if (!reasons.contains(text))
            reasons << text;
    };
    for (QSslError::SslError code : error.sslCodes) {
        switch (code) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            add(L::SslSelfSigned);
            break;
        case QSslError::CertificateNotYetValid:
        case QSslError::CertificateExpired:
            add(L::SslNotValidNow);
            break;
        case QSslError::HostNameMismatch:
            add(L::SslOtherName);
            break;
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            add(L::SslUnknownIssuer);
            break;
        default:
            add(L::SslOther);
            break;
        }
    }
    if (reasons.isEmpty())
        add(L::SslOther);
    return reasons.join(QStringLiteral("; "));
}

} // namespace

QString syncErrorText(const DavError &error, const TextTable &texts)
{
    namespace L = TextLine;
    switch (error.kind) {
    case DavError::None: return {};
    case DavError::WrongPassword: return texts.text(L::SyncWrongPassword);
    case DavError::Forbidden: return texts.text(L::SyncForbidden);
    case DavError::Changed: return texts.text(L::SyncChanged);
    case DavError::ServerFull: return texts.text(L::SyncServerFull);
    case DavError::NotFound: return TextTable::filled(texts.text(L::SyncNotFound), QString::number(error.status));
    case DavError::Connection: return TextTable::filled(texts.text(L::SyncConnection), error.detail);
    case DavError::Timeout: return texts.text(L::SyncTimeout);
    case DavError::Insecure: return TextTable::filled(texts.text(L::SyncInsecure), error.detail);
    case DavError::Redirected: return TextTable::filled(texts.text(L::SyncRedirected), error.detail);
    case DavError::Cancelled: return texts.text(L::SyncCancelled);
    case DavError::Protocol: return TextTable::filled(texts.text(L::SyncProtocol), QString::number(error.status));
    case DavError::Certificate: return TextTable::filled(texts.text(L::SyncCertificateRefused), error.fingerprint);
    case DavError::NoAddressBook: return texts.text(L::SyncNoAddressBook);
    case DavError::TooLarge: return TextTable::filled(texts.text(L::SyncTooLarge), error.detail);
    case DavError::Deadline: return TextTable::filled(texts.text(L::SyncDeadline), error.detail);
    case DavError::Cut: return texts.text(L::SyncCut);
    case DavError::NoTls: return TextTable::filled(texts.text(L::SyncNoTls), error.detail);
    }
    return error.debugText();  // not reached: every kind has its line
}

SyncLabels syncLabels(const TextTable &texts)
{
    namespace L = TextLine;
    SyncLabels labels;
    labels.conflict = fieldBytes(texts.text(L::SyncConflictLabel));
    labels.empty = fieldBytes(texts.text(L::SyncEmptyValue));
    labels.note = ImportLabels(texts);
    const std::string builtIn = fieldBytes(TextTable::builtIn(L::SyncConflictLabel));
    if (builtIn != labels.conflict)
        labels.formerConflicts.push_back(builtIn);
    return labels;
}

QString certificateQuestion(const DavError &error, const QString &trustedBefore, const TextTable &texts)
{
    namespace L = TextLine;
    if (!trustedBefore.isEmpty() && trustedBefore != error.fingerprint)
        return texts.text(L::SyncCertificateChanged).arg(trustedBefore, error.fingerprint);
    return texts.text(L::SyncCertificateUntrusted).arg(certificateReasons(error, texts), error.fingerprint);
}

bool askAboutCertificate(const DavError &error, const QString &trustedBefore, const TextTable &texts)
{
    const QString question = certificateQuestion(error, trustedBefore, texts);
    if (!trustedBefore.isEmpty() && trustedBefore != error.fingerprint)
        return Dialogs::current().questionDefaultNo(question);
    return Dialogs::current().question(question);
}

} // namespace carnetix
