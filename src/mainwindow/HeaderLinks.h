#pragma once
// The four links of the tool bar's right end: captions and targets from settings.ini
// [HeaderLinks] (LabelName_n, LabelLink_n), laid out in two columns of two rows, and the rule
// for what a click may open.
#include <QPoint>
#include <QString>
#include <QUrl>

#include <array>

struct THeaderLink {
    QString Caption;
    QString Link;
};
using THeaderLinks = std::array<THeaderLink, 4>;

THeaderLinks ReadHeaderLinks(const QString &settingsFile);

// The top-left corners of the four labels of these widths against the right edge `right` of a
// bar `barHeight` high: links 3 and 4 in the right column, 1 and 2 left of it; the odd ones on
// the first row (top 1), the even ones at half the height.
std::array<QPoint, 4> HeaderLinkPlaces(const std::array<int, 4> &widths, int right, int barHeight);

// What a click opens: a web or mail address as it is; else a file (relative to `folder`) that
// (or folder) that exists, is no symbolic link and cannot be run. Empty when none of those.
QUrl HeaderLinkTarget(const QString &link, const QString &folder);
