// The tables' name index: look-ups by name and the first free numbered name without a walk over
// the rows.
#include "catalogue/TableBase.h"

#include <algorithm>
#include <optional>

namespace Catalogue {

namespace {
constexpr QChar kFamilyMark(0x1f);

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The number that follows base and separator in a name: 0 for the base itself; none for any
// other name, or for a number with leading zeros or more than nine digits (a clash never makes one).
std::optional<std::size_t> NumberAfter(QStringView name, QStringView base, QStringView separator)
{
    const qsizetype length = base.size(), numberAt = length + separator.size();
    if (name.size() < length || name.left(length).compare(base, Qt::CaseInsensitive) != 0) return std::nullopt;
    if (name.size() == length) return 0;
    if (name.size() <= numberAt || name.mid(length, separator.size()) != separator) return std::nullopt;
    const QStringView rest = name.mid(numberAt);
    if (rest.front() == u'0' || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), IsDigit)) return std::nullopt;
    return rest.toUInt();
}

QString Family(const QString &foldedBase, QStringView separator) { return foldedBase + kFamilyMark + separator.toString(); }

// Free numbers are noted for the separators the catalogue numbers names with.
bool NotedSeparator(QStringView separator) { return separator.isEmpty() || separator == u"_"; }
}

const QString &FoldedLookupKey(const QString &name)
{
    // Folded one character at a time into a buffer kept between calls: a look-up allocates
    // nothing. A character outside the basic plane is folded by the string as a whole.
    thread_local QString buffer;
    buffer.resize(name.size());
    QChar *out = buffer.data();
    const QChar *in = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (in[i].isSurrogate()) return buffer = name.toCaseFolded();
        out[i] = QChar(QChar::toCaseFolded(in[i].unicode()));
    }
    return buffer;
}

void TDBATableBase::DropNameIndex()
{
    for (const auto &rows : std::as_const(FNameIndex))
        for (TAFolderBase *row : rows) row->FFiled = false;
    FNameIndex.clear();
    FFreeFrom.clear();
    FNameIndexBuilt = false;
}

void TDBATableBase::BuildNameIndex() const
{
    if (FNameIndexBuilt) return;
    FNameIndex.clear();
    FFreeFrom.clear();
    for (unsigned i = 0, n = Count(); i < n; ++i) File(AtBase(static_cast<int>(i)));
    FNameIndexBuilt = true;
}

void TDBATableBase::File(TAFolderBase *row) const
{
    row->FFiledName = row->GetName();
    row->FIndexedName = row->FFiledName.toCaseFolded();
    std::vector<TAFolderBase *> &rows = FNameIndex[row->FIndexedName];
    const auto at = std::lower_bound(rows.begin(), rows.end(), row,
                                     [](const TAFolderBase *a, const TAFolderBase *b) { return a->FRowOrder < b->FRowOrder; });
    rows.insert(at, row);
    row->FFiled = true;
}

void TDBATableBase::Unfile(TAFolderBase *row) const
{
    const auto it = FNameIndex.find(row->FIndexedName);
    if (it != FNameIndex.end()) {
        std::erase(it.value(), row);
        if (it.value().empty()) FNameIndex.erase(it);
    }
    ForgetFreeNumbers(row->FIndexedName);
    row->FFiled = false;
}

void TDBATableBase::ForgetFreeNumbers(const QString &folded) const
{
    if (FFreeFrom.isEmpty()) return;
    // The name as a base of its own (number 0) ...
    FFreeFrom.remove(Family(folded, u"_"));
    FFreeFrom.remove(Family(folded, {}));
    // ... and as a numbered name of a shorter base.
    const qsizetype last = folded.size();
    qsizetype digits = 0;
    while (digits < 9 && digits < last && IsDigit(folded[last - 1 - digits])) {
        ++digits;
        const qsizetype at = last - digits;
        if (folded[at] == u'0') continue;
        FFreeFrom.remove(Family(folded.left(at), {}));
        if (at > 0 && folded[at - 1] == u'_') FFreeFrom.remove(Family(folded.left(at - 1), u"_"));
    }
}

void TDBATableBase::NoteName(TAFolderBase *row)
{
    // The name it was filed under, as it stands, is the common case: no folding for it.
    if (!FNameIndexBuilt || !row->FFiled || row->GetName() == row->FFiledName || row->GetName().toCaseFolded() == row->FIndexedName)
        return;
    Unfile(row);
    File(row);
}

void TDBATableBase::NoteRowAdded(TAFolderBase *row)
{
    if (FNameIndexBuilt) File(row);
}

void TDBATableBase::NoteRowRemoved(TAFolderBase *row)
{
    if (FNameIndexBuilt && row->FFiled) Unfile(row);
}

TAFolderBase *TDBATableBase::FindByNameIndexed(const QString &name) const
{
    BuildNameIndex();
    const auto it = FNameIndex.constFind(FoldedLookupKey(name));
    if (it == FNameIndex.constEnd()) return nullptr;
    for (TAFolderBase *row : it.value())
        if (row->GetName().compare(name, Qt::CaseInsensitive) == 0) return row;
    return nullptr;
}

std::size_t TDBATableBase::FirstFreeSuffix(const QString &base, QStringView separator, const TAFolderBase *self) const
{
    BuildNameIndex();
    const auto takenByOther = [&](std::size_t k) {
        const QString name = k == 0 ? base : base + separator.toString() + QString::number(k);
        const auto it = FNameIndex.constFind(name.toCaseFolded());
        if (it == FNameIndex.constEnd()) return false;
        return std::any_of(it.value().begin(), it.value().end(), [&](const TAFolderBase *row) {
            return row != self && row->GetName().compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // Every number below the noted one is taken; a row read again may keep its own, though.
    const bool noted = NotedSeparator(separator);
    const QString family = noted ? Family(base.toCaseFolded(), separator) : QString();
    std::size_t k = noted ? FFreeFrom.value(family, 0) : 0;
    if (self && k > 0)
        if (const auto own = NumberAfter(self->GetName(), base, separator); own && *own < k && !takenByOther(*own))
            return *own;
    while (takenByOther(k)) ++k;
    if (noted) FFreeFrom.insert(family, k);
    return k;
}

}
