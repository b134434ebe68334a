/*
 * Shows and edits the product data of scene objects and turns the selection. Texts and Read are
 * opposite conversions between a description and its text fields; Apply finds the object by key
 * and lets Read write into it. WriteSelectedSize and TurnSelection act on the whole selection, the
 * latter through the controller's common description. Failure is reported by a false result, with
 * a message from Read and Apply.
 */
#include "mainwindow/ObjectProperties.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
#include "engine/Controler.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QStringList>

#include <cmath>

namespace ObjectProperties {

namespace {
// Axes follow the field names here, unlike ShownSize: axis 0 is the `width` field, which the size
// text shows second.
long double &Size(PRODUCTDESCRIPTION &d, int axis) { return axis == 0 ? d.width : axis == 1 ? d.height : d.depth; }

// The description keeps its sizes as the catalogue gives them: its first number (`height`) is
// the product's width, its second (`width`) the height, its third the depth.
template <class D> auto &ShownSize(D &d, int i) { return i == 0 ? d.height : i == 1 ? d.width : d.depth; }

// A size or a price: a finite number, not below zero.
bool ReadAmount(const QString &text, double &value)
{
    // The finite test refuses infinity and NaN, and zero is accepted.
    return NumberFormat::TryParseFloat(text, value) && std::isfinite(value) && value >= 0;
}
}

TTexts Texts(const PRODUCTDESCRIPTION &d)
{
    return {d.name, d.article,
            QStringLiteral("%1x%2x%3")
                .arg(NumberFormat::FloatToStr(double(ShownSize(d, 0))), NumberFormat::FloatToStr(double(ShownSize(d, 1))),
                     NumberFormat::FloatToStr(double(ShownSize(d, 2)))),
            NumberFormat::FloatToStr(double(d.price))};
}

bool Read(const TTexts &texts, PRODUCTDESCRIPTION &into, QString &error)
{
    // "600x720" gives two parts and is refused; "600x720x560" gives three.
    const QStringList sizes = texts.Size.split(QLatin1Char('x'));
    double value[3] = {};
    bool sizesRead = sizes.size() == 3;
    for (int i = 0; sizesRead && i < 3; ++i) sizesRead = ReadAmount(sizes[i], value[i]);
    if (!sizesRead) {
        error = TranslateText(QStringLiteral("Габариты: введите ширину, высоту и глубину через x, например 600x720x560."));
        return false;
    }
    double price = 0;
    if (!ReadAmount(texts.Price, price)) {
        error = TranslateText(QStringLiteral("Цена: введите число не меньше нуля."));
        return false;
    }
    // Writing starts only after sizes and price have been read, so a refused text leaves the
    // description as it was.
    into.name = texts.Name;
    into.article = texts.Article;
    // "600x720x560" puts 600 into `height`, 720 into `width` and 560 into `depth`.
    for (int i = 0; i < 3; ++i) ShownSize(into, i) = value[i];
    into.price = price;
    return true;
}

bool Apply(CFurnitureTree *tree, int32_t key, const TTexts &texts, QString &error)
{
    // The object is looked up anew because the key may outlive it.
    CFurnitureNode *node = tree ? tree->FindNodeByKey(key) : nullptr;
    CFurnitureAbout *about = node ? node->GetAbout() : nullptr;
    if (!about) {
        error = TranslateText(QStringLiteral("Объект уже удалён из проекта."));
        return false;
    }
    return Read(texts, about->m_Product, error);
}

bool WriteSelectedSize(CFurnitureTree *tree, int axis, const QString &text)
{
    double value = 0;
    if (!tree || axis < 0 || axis > 2 || !NumberFormat::TryParseFloat(text, value)) return false;
    // The text is parsed before the loop, so a bad number changes no node. An empty selection
    // still gives true.
    for (CFurnitureNode *node : tree->Selection())
        if (CFurnitureAbout *about = node->GetAbout()) Size(about->m_Product, axis) = value;
    return true;
}

bool TurnSelection(CFurnitureTree *tree, bool clockwise)
{
    CControler *controller = tree ? TreeControler(tree) : nullptr;
    CFurnitureAbout *common = controller ? controller->Common() : nullptr;
    if (!common || tree->Selection().empty()) return false;
    // In double, so that eight turns come back to the start despite float rounding.
    constexpr double full = 2 * M_PI;
    // One step is an eighth of a turn. Counter-clockwise from 0 gives -π/4, which is brought to
    // 7π/4 below; clockwise from 7π/4 reaches a whole turn and becomes 0.
    double angle = double(common->m_vAngles.y) + (clockwise ? M_PI / 4 : -M_PI / 4);
    angle = std::fmod(angle, full);
    if (angle < 0) angle += full;
    // Within float rounding of a whole turn is the start again, never a hair below 2π.
    if (angle < 1e-5 || angle > full - 1e-5) angle = 0;
    common->m_vAngles.y = float(angle);
    // The common matrix has to follow the new angle before it is reapplied to the selected nodes.
    common->UpdateMatrix();
    EditSteps::ReapplySelected(tree, common);
    if (InfoFurniture::FindInfoTree(tree)) {
        // The matrices are applied before dependents are updated, so those see the turned
        // positions. The loop follows the sibling chain from the first node and does not go into
        // groups.
        tree->ApplyAllMatrices();
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext())
            if (TInfoFurnitureNode *info = GetInfoNode(node); info && info->GetSelectedFlag()) info->UpdateDependents();
    }
    return true;
}

}
