#include "catalogue/MaterialChoice.h"

#include "catalogue/Tables.h"
#include "framework/Translate.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <thread>

namespace Catalogue {

namespace {
const QString kHiddenName = QStringLiteral("\n\t");

QCollator RussianCollator()
{
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Indexes 0..n-1 ordered by the texts, case-insensitively in Russian order; equal texts keep
// their order. Keys once per text: comparing them is far cheaper than comparing the texts.
// Making the keys is most of the work, so a long list has them made on a few threads, each with
// a collator of its own.
std::vector<int> SortedOrder(const QStringList &texts)
{
    constexpr qsizetype kPerThread = 2048;
    const qsizetype n = texts.size();
    const qsizetype threads = std::clamp<qsizetype>(n / kPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    const qsizetype chunk = (n + threads - 1) / std::max<qsizetype>(threads, 1);
    std::vector<std::vector<QCollatorSortKey>> parts{static_cast<size_t>(threads)};
    const auto makeKeys = [&](qsizetype part) {
        const QCollator collator = RussianCollator();
        std::vector<QCollatorSortKey> &keys = parts[size_t(part)];
        const qsizetype end = std::min(n, (part + 1) * chunk);
        keys.reserve(size_t(std::max<qsizetype>(0, end - part * chunk)));
        for (qsizetype i = part * chunk; i < end; ++i) keys.push_back(collator.sortKey(texts[i]));
    };
    {
        std::vector<std::jthread> helpers;
        for (qsizetype part = 1; part < threads; ++part) helpers.emplace_back(makeKeys, part);
        makeKeys(0);
    }
    // One list of keys, so that a comparison finds its two keys without dividing.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(n));
    for (std::vector<QCollatorSortKey> &part : parts) keys.insert(keys.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kChooserThicknessTolerance; }
} // namespace

QString ThicknessText(double sizeZ)
{
    // Halves go to the even millimetre, as the default rounding mode does.
    return QString::number(std::nearbyint(sizeZ / 0.001));
}

TMaterialChoiceLists BuildMaterialChoice(const std::vector<TMaterialCandidate> &given, const TDBTableClass *classes,
                                         TMaterialChoiceState &state, bool edge)
{
    TMaterialChoiceLists lists;
    std::vector<TMaterialCandidate> candidates;
    candidates.reserve(given.size() + 1);
    if (edge) candidates.push_back(TMaterialCandidate{});
    for (const TMaterialCandidate &c : given)
        if (c.Row && c.Name != kHiddenName) candidates.push_back(c);

    const bool classFilter = state.ClassShown(), thicknessFilter = state.ThicknessShown();
    if (classFilter) {
        QSet<int32_t> seen;
        QStringList texts;
        std::vector<int32_t> keys;
        for (const TMaterialCandidate &c : candidates) {
            if (!c.Row || seen.contains(c.Class)) continue;
            const TAFolderBase *row = classes ? classes->FindByKey(c.Class) : nullptr;
            if (!row) continue;
            seen.insert(c.Class);
            keys.push_back(c.Class);
            texts.push_back(row->GetName());
        }
        for (int i : SortedOrder(texts)) {
            lists.ClassKeys.push_back(keys[i]);
            lists.ClassTexts.push_back(texts[i]);
            if (keys[i] == state.SelectedClass) lists.ClassIndex = int(lists.ClassKeys.size()) - 1;
        }
        if (edge && lists.ClassIndex < 0 && !lists.ClassKeys.empty()) {
            lists.ClassIndex = 0;
            state.SelectedClass = lists.ClassKeys.front();
        }
    }
    if (thicknessFilter) {
        for (const TMaterialCandidate &c : candidates) {
            if (!c.Row || (classFilter && c.Class != state.SelectedClass)) continue;
            if (std::any_of(lists.Thicknesses.begin(), lists.Thicknesses.end(), [&](double t) { return std::fabs(t - c.SizeZ) < kChooserThicknessTolerance; }))
                continue;
            lists.Thicknesses.push_back(c.SizeZ);
        }
        if (state.SortThicknesses) std::stable_sort(lists.Thicknesses.begin(), lists.Thicknesses.end());
        for (const double t : lists.Thicknesses) {
            lists.ThicknessTexts.push_back(ThicknessText(t));
            if (lists.ThicknessIndex < 0 && std::fabs(t - state.SelectedThickness) < kChooserThicknessTolerance)
                lists.ThicknessIndex = int(lists.ThicknessTexts.size()) - 1;
        }
        if (edge && lists.ThicknessIndex < 0 && !lists.Thicknesses.empty()) {
            lists.ThicknessIndex = 0;
            state.SelectedThickness = lists.Thicknesses.front();
        }
    }

    // Distinct names by hash; the first candidate of a name that passes the filters gives its picture.
    QSet<QString> seen;
    seen.reserve(qsizetype(candidates.size()));
    QStringList names, texts;
    names.reserve(qsizetype(candidates.size()));
    texts.reserve(qsizetype(candidates.size()));
    std::vector<TAFolderBase *> rows;
    rows.reserve(candidates.size());
    for (const TMaterialCandidate &c : candidates) {
        if (c.Row) {
            if (classFilter && c.Class != state.SelectedClass) continue;
            if (thicknessFilter && !Near(c.SizeZ, state.SelectedThickness)) continue;
        }
        // One hash look-up: the set grows only by a name not met yet.
        const qsizetype known = seen.size();
        seen.insert(c.Name);
        if (seen.size() == known) continue;
        names.push_back(c.Name);
        texts.push_back(c.Row ? c.Name : TranslateText(QStringLiteral("Нет кромки")));
        rows.push_back(c.Row);
    }
    const std::vector<int> order = SortedOrder(texts);
    lists.Names.reserve(qsizetype(order.size()));
    lists.Rows.reserve(order.size());
    lists.NameTexts.reserve(qsizetype(order.size()));
    lists.PictureTexts.reserve(qsizetype(order.size()));
    for (int i : order) {
        const int at = int(lists.Names.size());
        lists.Names.push_back(names[i]);
        lists.Rows.push_back(rows[i]);
        lists.NameTexts.push_back(texts[i]);
        // The picture list's own caption: "no edge band" there begins with a Latin H.
        lists.PictureTexts.push_back(rows[i] ? names[i] : TranslateText(QStringLiteral("Hет кромки")));
        if (rows[i] && names[i] == state.SelectedName) lists.NameIndex = at;
        if (names[i] == state.SelectedName && (rows[i] || edge)) lists.PictureIndex = at;
    }
    if (!state.PicturesShown()) lists.PictureTexts.clear();
    return lists;
}

} // namespace Catalogue
