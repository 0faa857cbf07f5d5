/*
 * Sorts addresses by scheme alone, except that `about` also needs a known path. The two functions
 * answer separate questions: what may be a window's top document, and what may leave the engine
 * for another program. A yes to one says nothing of the other: `data` is the engine's own for
 * ExternalUseOf, yet MayShowAtTop turns it down.
 */
#include "PageReach.h"

#include <QStringList>

namespace browser {

// A list of what is allowed: a scheme not named here, or none at all, gives false.
bool MayShowAtTop(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("blob"))
        return true;
    // The path of about:blank is "blank", so it passes; about:version does not.
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    return scheme == QLatin1String("client");
}

// The engine's schemes are tested first, then the refused ones, and whatever is in neither list
// ends at Ask: https gives None, file gives Refuse, mailto gives Ask.
ExternalUse ExternalUseOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    static const QStringList engines{QStringLiteral("http"),   QStringLiteral("https"),
                                     QStringLiteral("blob"),   QStringLiteral("about"),
                                     QStringLiteral("data"),   QStringLiteral("javascript"),
                                     QStringLiteral("ws"),     QStringLiteral("wss"),
                                     QStringLiteral("client"), QStringLiteral("chrome-error")};
    if (engines.contains(scheme))
        return ExternalUse::None;
    // Entries must be lower case, since `contains` compares exactly and the scheme has been
    // lowered. A scheme left out of this list is put to the player instead of being refused.
    static const QStringList dangerous{
        // The player's files and the network's shared folders.
        QStringLiteral("file"), QStringLiteral("smb"), QStringLiteral("cifs"),
        QStringLiteral("nfs"), QStringLiteral("afp"), QStringLiteral("ftp"), QStringLiteral("sftp"),
        QStringLiteral("webdav"), QStringLiteral("dav"), QStringLiteral("davs"),
        QStringLiteral("ldap"),
        // The engine's own pages and the program's resources, which no frame may show either.
        QStringLiteral("chrome"), QStringLiteral("chrome-untrusted"), QStringLiteral("devtools"),
        QStringLiteral("view-source"), QStringLiteral("qrc"), QStringLiteral("filesystem"),
        // The system's settings, searches, help and installers, and what runs scripts or opens a
        // document a page names in a program that runs its macros.
        QStringLiteral("ms-settings"), QStringLiteral("ms-msdt"), QStringLiteral("search-ms"),
        QStringLiteral("search"), QStringLiteral("ms-search"), QStringLiteral("ms-officecmd"),
        QStringLiteral("ms-word"), QStringLiteral("ms-excel"), QStringLiteral("ms-powerpoint"),
        QStringLiteral("ms-access"), QStringLiteral("ms-appinstaller"), QStringLiteral("ms-cxh"),
        QStringLiteral("ms-cxh-full"), QStringLiteral("hcp"), QStringLiteral("its"),
        QStringLiteral("ms-its"), QStringLiteral("mk"), QStringLiteral("mhtml"),
        QStringLiteral("res"), QStringLiteral("shell"), QStringLiteral("vbscript"),
        QStringLiteral("jscript"), QStringLiteral("jar"), QStringLiteral("jnlp"),
        QStringLiteral("jnlps"), QStringLiteral("x-exec"), QStringLiteral("exec"),
        QStringLiteral("ms-cd"), QStringLiteral("appinstaller")};
    // An address without a scheme, such as a relative or empty one, names no program to ask about,
    // so it is refused too.
    if (scheme.isEmpty() || dangerous.contains(scheme))
        return ExternalUse::Refuse;
    return ExternalUse::Ask;
}

} // namespace browser
