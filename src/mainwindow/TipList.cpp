/*
 * Holds the usage tips and counts how often each was handed out. The constructor fills the list
 * once; Take then finds a tip by key, raises its count and makes it the current one, and
 * DismissCurrent uses up that tip. The current tip is kept as an index, which stays valid because
 * the list does not change later.
 */
#include "mainwindow/TipList.h"

#include "startup/Translation.h"

TTipList::TTipList()
{
    FTips = {
        {QStringLiteral("wall_mode"),
         NkText("Для добавления и редактирования элементов\nпомещения используйте 'Вид сверху'.")},
        {QStringLiteral("select_hole"),
         NkText("На стене располагаются четыре узловые точки,\nвыбирая которые, вы можете задать определенное смещение.")},
        // The "c" of "инcтрумента" is a Latin letter, as the text has always been.
        {QStringLiteral("create_auto_wallsize"),
         NkText("Размерные линии вы можете редактировать\nили удалять с помощью инcтрумента 'Размеры'.")},
        {QStringLiteral("change_wall_material"),
         NkText("Замена матерала происходит на той грани,\nкоторая выделенна более жирной линией.")},
        {QStringLiteral("rotate_camera"),
         NkText("Правой кнопкой вы будете вращать камеру вокруг своей оси,\nлевой кнопкой вы будете вращать камеру вокруг центра сцены.")},
        {QStringLiteral("add_object"),
         NkText("Для вставки объекта в проект кликните левой кнопкой мыши на объект\nв каталоге и переместите курсор мыши на активном виде\nв необходимое место, затем кликните левой кнопкой мыши еще раз.")},
        {QStringLiteral("add_varlenght"),
         NkText("Для установки длиномеров выберите на любом виде первый и последний объекты,\nзатем в открывшемся окне укажите необходимые элементы и нажмите ОК.")},
    };
}

QString TTipList::Take(const QString &key)
{
    // While switched off, neither the counts nor the current tip change.
    if (!FEnabled) return {};
    // A key that finds nothing leaves the tip on display its own: a click still uses it up.
    for (size_t i = 0; i < FTips.size(); ++i) {
        TTip &tip = FTips[i];
        // Counts 0, 1 and 2 pass, so three calls return the text and the fourth gets an empty
        // string.
        if (tip.Key != key || tip.ShownCount >= UsedUp) continue;
        ++tip.ShownCount;
        FCurrent = int(i);
        return tip.Text;
    }
    return {};
}

void TTipList::DismissCurrent()
{
    // The index is -1 until a first tip was taken, and a click then does nothing.
    if (FCurrent >= 0) FTips[size_t(FCurrent)].ShownCount = UsedUp;
}
