#pragma once
// Projects opened and saved again in the real main window: the file's bytes, a file written
// byte for byte, where two project files first differ, and one open-and-save through the window.
#include "MainWindowFixture.h"

#include "mainwindow/ui/SDIAppForm.h"
#include "project/ProjectFile.h"
#include "regimes/ViewRegime.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <string>

class ProjectIdentityFixture : public MainWindow {
protected:
    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The first chunk whose payload differs, and where.
    static std::string FirstDifference(const QByteArray &a, const QByteArray &b)
    {
        if (a == b) return {};
        const auto ca = Project::SplitChunks(a), cb = Project::SplitChunks(b);
        for (size_t i = 0; i < std::min(ca.size(), cb.size()); ++i) {
            const QByteArray &pa = ca[i].Payload, &pb = cb[i].Payload;
            if (ca[i].Tag != cb[i].Tag) return "chunk order differs at " + Project::TagText(ca[i].Tag).toStdString();
            if (pa == pb) continue;
            qsizetype at = 0;
            while (at < pa.size() && at < pb.size() && pa[at] == pb[at]) ++at;
            return Project::TagText(ca[i].Tag).toStdString() + " at " + std::to_string(at) + ": " +
                   pa.mid(at, 24).toHex(' ').toStdString() + " | " + pb.mid(at, 24).toHex(' ').toStdString();
        }
        return "chunk count differs";
    }
    // Opens the file in the window (and switches to the 2D planner when asked) and saves it
    // under another name with File > Save: the bytes of that file.
    QByteArray OpenAndSave(const QString &file, bool planner = false)
    {
        messages.clear();
        EXPECT_TRUE(form->OpenProject(file));
        if (planner) {
            QToolButton *contour = form->findChild<QToolButton *>(QStringLiteral("ConturRegimeSB"));
            EXPECT_TRUE(contour);
            if (contour) QTest::mouseClick(contour, Qt::LeftButton);
            EXPECT_EQ(Regime::GetRegime(form->D3DApp())->GetRegime(), Regime::Regime2DPlanner);
        }
        const QString again = file + QStringLiteral(".again.3di");
        chosen = again;
        form->SaveItemClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        return Bytes(again);
    }
};
