// The header links: read from settings.ini, laid out in two columns, and what a click may open.
#include "mainwindow/HeaderLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HeaderLinks, CaptionsAndTargetsComeFromTheirKeys)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[HeaderLinks]\r\nLabelName_1=Site\r\nLabelLink_1=https://example.org/\r\nLabelName_3=Help\r\n"
              "LabelLink_4=doc.pdf\r\n");
    ini.close();
    const THeaderLinks links = ReadHeaderLinks(ini.fileName());
    EXPECT_EQ(links[0].Caption, QStringLiteral("Site"));
    EXPECT_EQ(links[0].Link, QStringLiteral("https://example.org/"));
    EXPECT_EQ(links[1].Caption, QString());
    EXPECT_EQ(links[2].Caption, QStringLiteral("Help"));
    EXPECT_EQ(links[3].Link, QStringLiteral("doc.pdf"));
    // No file: four empty links.
    for (const THeaderLink &l : ReadHeaderLinks(dir.filePath(QStringLiteral("none.ini"))))
        EXPECT_TRUE(l.Caption.isEmpty() && l.Link.isEmpty());
}

TEST(HeaderLinks, TwoColumnsAgainstTheRightEdge)
{
    const struct {
        std::array<int, 4> widths;
        int left12, left34;
    } cases[] = {
        {{60, 40, 80, 30}, 1000 - 80 - 60, 1000 - 80},    // the first labels are wider
        {{40, 60, 30, 80}, 1000 - 90 - 70, 1000 - 90},    // the second ones: plus a gap of 10
        {{50, 50, 50, 50}, 1000 - 60 - 60, 1000 - 60},    // equal: the gap too
    };
    for (const auto &c : cases) {
        const auto p = HeaderLinkPlaces(c.widths, 1000, 39);
        EXPECT_EQ(p[0], QPoint(c.left12, 1));
        EXPECT_EQ(p[1], QPoint(c.left12, 19));
        EXPECT_EQ(p[2], QPoint(c.left34, 1));
        EXPECT_EQ(p[3], QPoint(c.left34, 19));
    }
}

TEST(HeaderLinks, AClickOpensAddressesAndPlainFilesOnly)
{
    QTemporaryDir dir;
    QFile doc(dir.filePath(QStringLiteral("doc.pdf")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    QFile tool(dir.filePath(QStringLiteral("tool.sh")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    tool.setPermissions(tool.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("doc.pdf")), dir.filePath(QStringLiteral("linked.pdf"))));
    // A folder of the program's that is a link out of it, and a plain one.
    QTemporaryDir away;
    QFile secret(away.filePath(QStringLiteral("secret.pdf")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("docs/plain")));
    ASSERT_TRUE(QFile::link(away.path(), dir.filePath(QStringLiteral("docs/away"))));
    QFile plain(dir.filePath(QStringLiteral("docs/plain/a.pdf")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString docUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("doc.pdf"))).toString();
    const struct {
        QString link, target;
    } cases[] = {
        {QStringLiteral("https://example.org/a?b=1"), QStringLiteral("https://example.org/a?b=1")},
        {QStringLiteral("mailto:shop@example.org"), QStringLiteral("mailto:shop@example.org")},
        {QStringLiteral("doc.pdf"), docUrl},
        {QStringLiteral("  doc.pdf "), docUrl},
        {docUrl, docUrl},
        {QStringLiteral("missing.pdf"), QString()},
        {QStringLiteral("tool.sh"), QString()},      // a program is not run
        {QStringLiteral("linked.pdf"), QString()},   // nor a link followed
        {QStringLiteral("docs/away/secret.pdf"), QString()},  // nor a linked folder on the way
        {QStringLiteral("docs/plain/../away/secret.pdf"), QString()},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("docs/away/secret.pdf"))).toString(), QString()},
        {QStringLiteral("docs/plain/a.pdf"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("docs/plain/a.pdf"))).toString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("smb://server/share"), QString()},
        {QStringLiteral("://"), QString()},  // the program's built-in resources are no file
        {QStringLiteral(":/"), QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) EXPECT_EQ(HeaderLinkTarget(c.link, dir.path()).toString(), c.target) << c.link.toStdString();
}
