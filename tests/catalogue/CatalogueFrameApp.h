#pragma once
// The one application object of the catalogue's window tests.
#include <QApplication>

inline QApplication &CatalogueFrameApp()
{
    static int argc = 1;
    static char name[] = "test_catalogue_frame";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}
