/*
 * Keeps yes-or-no answers in an INI file, with a group per origin and a value per key. Answer and
 * Remember each open their own QSettings, so the file name is the only state held in memory. With
 * an empty file name nothing is read, kept or removed.
 */
#include "SitePermissions.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace browser {

namespace {

// An origin as a group name: QSettings reads '/' as a group separator.
QString GroupOf(const QString& origin) {
    return QString::fromLatin1(QUrl::toPercentEncoding(origin));
}

} // namespace

SitePermissions::SitePermissions(QString file) : m_file(std::move(file)) {}

std::optional<bool> SitePermissions::Answer(const QString& origin, const QStringList& keys) const {
    if (m_file.isEmpty() || origin.isEmpty() || keys.isEmpty())
        return std::nullopt;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(GroupOf(origin));
    bool all = true;
    for (const QString& key : keys) {
        const QVariant answer = settings.value(key);
        if (!answer.isValid())
            return std::nullopt;
        // Any text but "allow" is a no, yet the loop goes on: a later key with no answer still
        // makes the result nullopt.
        all = all && answer.toString() == QLatin1String("allow");
    }
    return all;
}

void SitePermissions::Remember(const QString& origin, const QStringList& keys, bool granted) {
    if (m_file.isEmpty() || origin.isEmpty())
        return;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(GroupOf(origin));
    for (const QString& key : keys)
        settings.setValue(key, granted ? QStringLiteral("allow") : QStringLiteral("deny"));
    settings.endGroup();
    settings.sync();
}

void SitePermissions::Forget() {
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

} // namespace browser
