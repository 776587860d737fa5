// SPDX-License-Identifier: MIT
#include "result.h"

#include <QDir>

namespace tessik::decoding {

Failure Failure::about(const QString &verb, const QString &path) const
{
    Failure named = *this;
    // An empty verb marks a failure not yet named, so the first call wins over later ones.
    if (named.m_verb.isEmpty()) {
        named.m_verb = verb;
        named.m_path = path;
    }
    return named;
}

QString Failure::message() const
{
    return m_verb.isEmpty() ? m_reason : fileError(m_verb, m_path, m_reason);
}

QString fileError(const QString &verb, const QString &path, const QString &reason)
{
    QString sentence = reason;
    // The empty reason of stopped() stays empty.
    if (!sentence.isEmpty() && !sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    // One arg() call fills all three places at once, so a "%3" inside the path stays as it is.
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(verb, QDir::toNativeSeparators(path), sentence);
}

} // namespace tessik::decoding
