#include "DownloadRules.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace browser {
namespace {

constexpr int TemporarySuffixBytes = sizeof TemporarySuffix - 1;
// Longer than this, what follows a name's first dot is no extension worth keeping whole.
constexpr int LongestExtensionBytes = 32;

int Utf8Bytes(const QString& text) {
    return static_cast<int>(text.toUtf8().size());
}

bool Forbidden(QChar c) {
    static const QString windows = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || windows.contains(c);
}

// Characters that break the line a name is shown on (the controls beyond the first 32, the line
// and paragraph separators) or show as nothing at all (the Hangul fillers, the blank braille
// pattern, the code points that are no characters): "invoice.pdf\u2028.exe" shows its ".exe" a
// line below the name, "invoice.pdf\u3164.exe" shows as "invoice.pdf .exe".
bool Unseen(char32_t c) {
    if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029)
        return true;
    if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800)
        return true;
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// Where a name's extension starts: "archive.tar.gz" keeps ".tar.gz" when it is short, else the
// part after the last dot; a name with a dot only in front has none.
qsizetype ExtensionStart(const QString& name) {
    const qsizetype first = name.indexOf(QLatin1Char('.'), 1);
    if (first < 0)
        return name.size();
    if (Utf8Bytes(name.mid(first)) <= LongestExtensionBytes)
        return first;
    const qsizetype last = name.lastIndexOf(QLatin1Char('.'));
    return Utf8Bytes(name.mid(last)) <= LongestExtensionBytes ? last : name.size();
}

// The longest head of `text` in whole characters that takes at most `maxBytes` of UTF-8.
QString Head(const QString& text, int maxBytes) {
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const int more = Utf8Bytes(text.mid(end, length));
        if (bytes + more > maxBytes)
            break;
        bytes += more;
        end += length;
    }
    return text.left(end);
}

QString Folded(const QString& name) {
    return name.toCaseFolded();
}

// Whether Windows takes `name` for a device: its part before the first dot, blanks after it
// ignored, is one of the reserved names, whatever its case.
bool DeviceName(const QString& name) {
    static const QStringList devices = [] {
        QStringList d{QStringLiteral("con"), QStringLiteral("prn"),    QStringLiteral("aux"),
                      QStringLiteral("nul"), QStringLiteral("conin$"), QStringLiteral("conout$")};
        // The ports by number; Windows reads the superscript digits 1, 2 and 3 as digits too.
        QString digits = QStringLiteral("0123456789");
        digits += QChar(0x00B9);
        digits += QChar(0x00B2);
        digits += QChar(0x00B3);
        for (const QChar digit : std::as_const(digits))
            d << QStringLiteral("com") + digit << QStringLiteral("lpt") + digit;
        return d;
    }();
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return devices.contains(stem.toCaseFolded());
}

// Look-alikes of the dot that would make an extension seem to be where it is not:
// "setup\u2024exe" reads as "setup.exe" and is no such file. The ideographic full stop is left
// alone: it is the Chinese sentence's stop, plainly wider than a dot.
bool LooksLikeDot(char32_t c) {
    static constexpr char32_t dots[] = {0x00B7, 0x0387, 0x0660, 0x06D4, 0x06F0, 0x0701,
                                        0x0702, 0x2024, 0x2027, 0x2219, 0x22C5, 0x2E31,
                                        0x30FB, 0xA60E, 0xFE52, 0xFF0E, 0xFF61, 0x10A50};
    return std::find(std::begin(dots), std::end(dots), c) != std::end(dots);
}

// `name` without invisible formatting characters (direction overrides and marks, zero-width
// blanks and joiners, the byte order mark, tags: Unicode's format category), which can make a
// name show other than it is ("photo\u202Egnp.exe" shows as "photoexe.png"), and with the
// dot's look-alikes and the unseen characters as "_".
QString PlainCharacters(const QString& name) {
    QString plain;
    plain.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Format)
            continue;
        if (LooksLikeDot(c) || Unseen(c))
            plain += QLatin1Char('_');
        else
            plain += QString::fromUcs4(&c, 1);
    }
    return plain;
}

} // namespace

QString SafeFileName(const QString& suggested) {
    QString name = PlainCharacters(
        QFileInfo(QString(suggested).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    for (QChar& c : name) {
        if (Forbidden(c))
            c = QLatin1Char('_');
    }
    // Dots and blanks of any kind at the end: Windows drops the first, and a blank there hides
    // where the name ends.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("download"));
    if (DeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

QString FitFileName(const QString& name, int maxBytes) {
    if (Utf8Bytes(name) <= maxBytes)
        return name;
    const qsizetype start = ExtensionStart(name);
    const QString extension = name.mid(start);
    return Head(name.left(start), maxBytes - Utf8Bytes(extension)) + extension;
}

QString UniqueFileName(const QDir& folder, const QString& suggested, const QStringList& reserved) {
    // Everything in the folder, links that lead nowhere included, and the downloads under way
    // with the temporary forms they take.
    QSet<QString> taken;
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        taken.insert(Folded(entry));
    for (const QString& path : reserved) {
        if (QFileInfo(path).absolutePath() != folder.absolutePath())
            continue;
        const QString name = QFileInfo(path).fileName();
        taken.insert(Folded(name));
        taken.insert(Folded(name + QLatin1String(TemporarySuffix)));
    }
    const auto free = [&](const QString& candidate) {
        return !taken.contains(Folded(candidate)) &&
               !taken.contains(Folded(candidate + QLatin1String(TemporarySuffix)));
    };
    const int room = MaxNameBytes - TemporarySuffixBytes;
    const QString name = FitFileName(SafeFileName(suggested), room);
    if (free(name))
        return name;
    const qsizetype start = ExtensionStart(name);
    const QString stem = name.left(start);
    const QString extension = name.mid(start);
    for (int n = 1;; ++n) {
        const QString tail = QStringLiteral(" (%1)%2").arg(n).arg(extension);
        const QString candidate = Head(stem, room - Utf8Bytes(tail)) + tail;
        if (free(candidate))
            return candidate;
    }
}

QString XdgDownloadFolder(const QString& home, const QString& fromEnvironment,
                          const QString& userDirsFile) {
    const QString homeFolder = QDir::cleanPath(home);
    const auto usable = [&](QString value) -> QString {
        if (value.startsWith(QLatin1String("$HOME")) &&
            (value.size() == 5 || value.at(5) == QLatin1Char('/')))
            value = homeFolder + value.mid(5);
        if (value.isEmpty() || QDir::isRelativePath(value) || QDir::cleanPath(value) == homeFolder)
            return {};
        return QDir::cleanPath(value);
    };
    if (QString folder = usable(fromEnvironment); !folder.isEmpty())
        return folder;
    // Lines of the form XDG_DOWNLOAD_DIR="$HOME/Downloads"; the last one counts.
    static const QRegularExpression line(
        QStringLiteral(R"re(^\s*XDG_DOWNLOAD_DIR\s*=\s*(?:"((?:[^"\\]|\\.)*)"|(\S*))\s*$)re"),
        QRegularExpression::MultilineOption);
    QString fromFile;
    for (auto it = line.globalMatch(userDirsFile); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        fromFile = m.hasCaptured(1) ? m.captured(1) : m.captured(2);
        fromFile.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
    }
    if (QString folder = usable(fromFile); !folder.isEmpty())
        return folder;
    return homeFolder + QStringLiteral("/Downloads");
}

} // namespace browser
