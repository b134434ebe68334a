// Every seed and every input of a fault found by fuzzing goes through its fuzz target: refused
// or read, nothing crashes and no target's check fires.
#include "TestPaths.h"
#include "FuzzTargets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Throwing unwinds the target at its first finding, so RunFolder can report that input and carry
// on with the next one, where an abort would end the whole run.
void ThrowFinding(const char *what) { throw std::runtime_error(what); }

// Inputs are the files lying directly in root/<target name>; deeper folders are not searched. A
// target without a folder there adds no inputs.
void RunFolder(const QString &root)
{
    Fuzz::SetFindingHandler(&ThrowFinding);
    int inputs = 0;
    for (const auto &[name, target] : Fuzz::Targets()) {
        QDirIterator it(root + QLatin1Char('/') + QString::fromStdString(name), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
            const QByteArray bytes = f.readAll();
            ++inputs;
            // The targets catch the refusals they expect, so whatever arrives here is a finding or
            // an exception that escaped, and it fails the test under the target's and file's name.
            try {
                target(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
            } catch (const std::exception &e) {
                ADD_FAILURE() << name << " " << qPrintable(QFileInfo(path).fileName()) << ": " << e.what();
            }
        }
    }
    // A wrong root would otherwise pass without running anything. The count covers all targets
    // together, so one empty folder goes unnoticed.
    EXPECT_GT(inputs, 0) << qPrintable(root);
    Fuzz::SetFindingHandler(nullptr);
}
}

TEST(FuzzInputs, Regressions) { RunFolder(TestPaths::Source("tests/fuzz/regressions")); }

TEST(FuzzInputs, Seeds) { RunFolder(TestPaths::Source("tests/fuzz/corpus")); }
