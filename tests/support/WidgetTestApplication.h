#pragma once
// The application object of widget test programs that make their own: the one the program
// already has, else one made on first use and never destroyed (Qt's input devices go with the
// process, after static objects). Every source of a program shares it: a second QApplication
// would take the first one's place and leave it unreachable.
#include <QApplication>

#include <string>

inline QApplication &WidgetTestApplication(const char *programName = "test")
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static std::string name = programName;
    static char *argv[] = {name.data(), nullptr};
    return *new QApplication(argc, argv);
}
