#pragma once
// Shared set-up of the catalogue tests: an application object for Qt Sql and a fresh folder.
#include "catalogue/CatalogueDatabases.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_catalogue";
            static char *argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    QString Folder() const { return FDir.path(); }
    QString File(const QString &name) const { return FDir.path() + QLatin1Char('/') + name; }
    QTemporaryDir FDir;
};
