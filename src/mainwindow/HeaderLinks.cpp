#include "mainwindow/HeaderLinks.h"

#include "framework/IniFile.h"

#include <QDir>
#include <QFileInfo>

THeaderLinks ReadHeaderLinks(const QString &settingsFile)
{
    const TIniFile ini(settingsFile);
    THeaderLinks links;
    for (int n = 0; n < 4; ++n) {
        const QString number = QString::number(n + 1);
        links[std::size_t(n)].Caption = ini.ReadString(QStringLiteral("HeaderLinks"), QStringLiteral("LabelName_") + number, QString());
        links[std::size_t(n)].Link = ini.ReadString(QStringLiteral("HeaderLinks"), QStringLiteral("LabelLink_") + number, QString());
    }
    return links;
}

std::array<QPoint, 4> HeaderLinkPlaces(const std::array<int, 4> &widths, int right, int barHeight)
{
    // A column is as wide as its first label when that one is wider, else its second plus a gap.
    auto column = [](int first, int second) { return first > second ? first : second + 10; };
    const int w12 = column(widths[0], widths[1]), w34 = column(widths[2], widths[3]);
    const int left34 = right - w34, left12 = left34 - w12, half = barHeight / 2;
    return {QPoint(left12, 1), QPoint(left12, half), QPoint(left34, 1), QPoint(left34, half)};
}

namespace {
// Whether the path or a folder on its way is a symbolic link: below `base` when the path lies
// in it, else all the way up.
bool LinkOnPath(const QString &path, const QString &base)
{
    const QString stop = QDir::cleanPath(base);
    for (QString p = QDir::cleanPath(path); !p.isEmpty() && p != stop;) {
        if (QFileInfo(p).isSymLink()) return true;
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    return false;
}
}

QUrl HeaderLinkTarget(const QString &link, const QString &folder)
{
    const QString text = link.trimmed();
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")))
        return url;
    // A drive letter reads as a scheme of one letter: such a text is a path.
    if (url.isValid() && scheme.size() > 1 && scheme != QLatin1String("file")) return {};
    const QString path = scheme == QLatin1String("file") ? url.toLocalFile() : QDir(folder).absoluteFilePath(QDir::fromNativeSeparators(text));
    // A path beginning with ':' names the program's own built-in resources, not a file.
    if (path.startsWith(QLatin1Char(':'))) return {};
    const QFileInfo info(path);
    const QString base = scheme == QLatin1String("file") ? QString() : QDir(folder).absolutePath();
    if (!info.exists() || LinkOnPath(info.absoluteFilePath(), base) || (info.isFile() && info.isExecutable())) return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}
