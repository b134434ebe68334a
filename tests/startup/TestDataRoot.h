#pragma once
// A fresh data root for one test, removed afterwards.
#include "framework/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Text from a UTF-8 literal.
inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }

class TDataRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        Paths::SetProgramFolder(FDir.path());
    }
    QString Root() const { return FDir.path(); }
    // Creates a file (and its folders) below the root; `relative` uses '/'.
    QString MakeFile(const QString &relative, const QByteArray &bytes = "x")
    {
        const QString path = FDir.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

private:
    QTemporaryDir FDir;
};
