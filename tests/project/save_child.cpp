// Saves a project of many objects over and over until it is killed; says "r" once it saves.
#include "SaveChild.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    uint32_t generation = uint32_t(std::strtoul(argv[3], nullptr, 10));
    QByteArray objects;
    Project::TProjectFile project;
    project.SetOwner(Project::TAG_OBJECTS, {[&](InfoFurniture::TMemoryCursor &c) { c.Put(objects.constData(), size_t(objects.size())); },
                                            {}});
    bool told = false;
    for (;;) {
        objects = SaveChild::Objects(count, ++generation);
        if (!told) {
            told = ::write(1, "r", 1) == 1;
        }
        if (!project.Save(path)) return 1;
    }
}
