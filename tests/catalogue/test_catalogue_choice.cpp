// What the plate and edge-band choosers offer, built from rows made in code.
#include "CatalogueFixture.h"
#include "catalogue/MaterialChoice.h"
#include "catalogue/PlateMaterial.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>

using namespace Catalogue;

namespace choice_test {

class MaterialChoiceTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        Set = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("c")));
        Set->Open();
        Boards = Class(QStringLiteral("ЛДСП"));
        Glass = Class(QStringLiteral("Стекло"));
    }
    int32_t Class(const QString &name)
    {
        TDBRowClass *c = Set->TableClasses->NewRow(nullptr);
        c->SetName(name);
        c->Post();
        return c->Index;
    }
    // A candidate of a made plate row: only its pointer identifies it.
    TMaterialCandidate Plate(const QString &name, int32_t cls, double sizeZ)
    {
        TDBRowPlateMaterial *row = Set->TablePlateMaterials->NewRow(nullptr);
        row->SetName(name);
        row->Class = cls;
        row->SizeZ = sizeZ;
        return TMaterialCandidate{row, cls, sizeZ, name};
    }
    std::unique_ptr<TCatalogueDatabases> Set;
    int32_t Boards = 0, Glass = 0;
};

TEST(MaterialChoiceText, ThicknessInWholeMillimetres)
{
    const struct {
        double sizeZ;
        const char *text;
    } cases[] = {{0.016, "16"}, {0.01605, "16"}, {0.0004, "0"}, {0.018, "18"}, {0.0006, "1"}, {0.1, "100"}};
    for (const auto &c : cases) EXPECT_EQ(ThicknessText(c.sizeZ), QString::fromLatin1(c.text)) << c.sizeZ;
}

TEST_F(MaterialChoiceTest, CloseThicknessesAreOneEntryAndTheChosenOneGivesTheName)
{
    const TMaterialCandidate a = Plate(QStringLiteral("Дуб"), Boards, 0.016);
    const TMaterialCandidate b = Plate(QStringLiteral("Дуб"), Boards, 0.018);
    const TMaterialCandidate c = Plate(QStringLiteral("Бук"), Boards, 0.01605);
    TMaterialChoiceState state;
    state.SelectedClass = Boards;
    state.SelectedThickness = 0.018;
    const TMaterialChoiceLists lists = BuildMaterialChoice({a, b, c}, Set->TableClasses, state, false);
    EXPECT_EQ(lists.ThicknessTexts, QStringList({QStringLiteral("16"), QStringLiteral("18")}));
    EXPECT_EQ(lists.ThicknessIndex, 1);
    // One entry for "Дуб", standing for the 18 mm row, whose picture is shown.
    ASSERT_EQ(lists.Names, QStringList({QStringLiteral("Дуб")}));
    EXPECT_EQ(lists.Rows.front(), b.Row);
    EXPECT_EQ(lists.NameIndex, -1);

    state.SelectedThickness = 0.016;
    state.SelectedName = QStringLiteral("Дуб");
    const TMaterialChoiceLists at16 = BuildMaterialChoice({a, b, c}, Set->TableClasses, state, false);
    // 0.01605 lies within the tolerance of 0.016; names sort in Russian order.
    EXPECT_EQ(at16.Names, QStringList({QStringLiteral("Бук"), QStringLiteral("Дуб")}));
    EXPECT_EQ(at16.Rows[1], a.Row);
    EXPECT_EQ(at16.NameIndex, 1);
    EXPECT_EQ(at16.PictureIndex, 1);
}

// A long list (its sort keys made in parts) comes out as one collator sorts it: Russian order,
// case ignored, names equal but for case kept in the order first met, each with its own row.
TEST_F(MaterialChoiceTest, ALongListSortsAsOneCollatorWould)
{
    const QStringList stems{QStringLiteral("Дуб"), QStringLiteral("дуб"), QStringLiteral("Ёлка"), QStringLiteral("Ель"),
                            QStringLiteral("Ясень"), QStringLiteral("ash"), QStringLiteral("Ash"), QStringLiteral("Бук"),
                            QStringLiteral("Z-9"), QStringLiteral("венге")};
    std::vector<TMaterialCandidate> candidates;
    QStringList firstSeen;
    // The chooser lists never reach into a candidate's row: distinct addresses stand for rows.
    std::vector<char> rowStandIns(9000);
    // A fixed scramble of the numbers, so that equal-but-for-case names fall far apart.
    for (int i = 0; i < 9000; ++i) {
        const int k = (i * 7919) % 9000;
        const QString name = stems[k % stems.size()] + QStringLiteral(" %1").arg(k / stems.size());
        candidates.push_back(TMaterialCandidate{reinterpret_cast<TAFolderBase *>(&rowStandIns[size_t(i)]), Boards, 0.016, name});
        firstSeen << name;
    }
    TMaterialChoiceState state;
    state.SelectedClass = Boards;
    state.SelectedThickness = 0.016;
    const TMaterialChoiceLists lists = BuildMaterialChoice(candidates, Set->TableClasses, state, false);

    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList expected = firstSeen;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    ASSERT_EQ(lists.Names.size(), expected.size());
    EXPECT_EQ(lists.Names, expected);
    EXPECT_EQ(lists.NameTexts, expected);
    QHash<QString, TAFolderBase *> rowOf;
    for (const TMaterialCandidate &c : candidates) rowOf.insert(c.Name, c.Row);
    for (qsizetype i = 0; i < lists.Names.size(); ++i) ASSERT_EQ(lists.Rows[size_t(i)], rowOf.value(lists.Names[i])) << i;
}

TEST_F(MaterialChoiceTest, FiltersFollowTheShowMaskAndAHiddenNameIsNeverOffered)
{
    const std::vector<TMaterialCandidate> rows = {Plate(QStringLiteral("Дуб"), Boards, 0.016), Plate(QStringLiteral("Бук"), Boards, 0.018),
                                                  Plate(QStringLiteral("Матовое"), Glass, 0.004), Plate(QStringLiteral("\n\t"), Boards, 0.016),
                                                  Plate(QStringLiteral("Сирота"), 999, 0.016)};
    struct {
        int mask;
        int32_t cls;
        double thickness;
        QStringList names;
    } cases[] = {
        // No class chosen: nothing below the class list, and no class stands in for it.
        {15, -1, -1.0, {}},
        {15, Boards, 0.016, {QStringLiteral("Дуб")}},
        // Without the thickness panel the chosen class's every thickness counts.
        {13, Boards, 0.016, {QStringLiteral("Бук"), QStringLiteral("Дуб")}},
        // Without the class panel every class counts; a class the table lacks too.
        {14, -1, 0.016, {QStringLiteral("Дуб"), QStringLiteral("Сирота")}},
        {12, -1, -1.0, {QStringLiteral("Бук"), QStringLiteral("Дуб"), QStringLiteral("Матовое"), QStringLiteral("Сирота")}},
    };
    for (const auto &c : cases) {
        TMaterialChoiceState state;
        state.ShowMask = c.mask;
        state.SelectedClass = c.cls;
        state.SelectedThickness = c.thickness;
        const TMaterialChoiceLists lists = BuildMaterialChoice(rows, Set->TableClasses, state, false);
        EXPECT_EQ(lists.Names, c.names) << c.mask << " " << c.cls;
        EXPECT_EQ(state.SelectedClass, c.cls) << "a plate chooser keeps an unmatched class";
        if (c.mask & 1) {
            EXPECT_EQ(lists.ClassTexts, QStringList({QStringLiteral("ЛДСП"), QStringLiteral("Стекло")}));
            EXPECT_EQ(lists.ClassIndex, c.cls == Boards ? 0 : -1);
        } else {
            EXPECT_TRUE(lists.ClassTexts.isEmpty());
        }
        if (c.mask == 15 && c.cls == -1) { EXPECT_TRUE(lists.ThicknessTexts.isEmpty()); }
    }
}

TEST_F(MaterialChoiceTest, EdgeChooserOffersNoBandFirstAndFallsBackToTheFirstClassAndThickness)
{
    TMaterialChoiceState empty;
    const TMaterialChoiceLists none = BuildMaterialChoice({}, Set->TableClasses, empty, true);
    // The name list's "Нет" begins with a Cyrillic Н, the picture list's with a Latin H.
    EXPECT_EQ(none.NameTexts, QStringList({QString::fromUtf8("\xD0\x9D\xD0\xB5\xD1\x82 \xD0\xBA\xD1\x80\xD0\xBE\xD0\xBC\xD0\xBA\xD0\xB8")}));
    EXPECT_EQ(none.PictureTexts, QStringList({QString::fromUtf8("H\xD0\xB5\xD1\x82 \xD0\xBA\xD1\x80\xD0\xBE\xD0\xBC\xD0\xBA\xD0\xB8")}));
    EXPECT_EQ(none.Rows, std::vector<TAFolderBase *>({nullptr}));
    EXPECT_TRUE(none.ClassTexts.isEmpty() && none.ThicknessTexts.isEmpty());
    // No name chosen: the no-band picture is the selected one, no name-list item is.
    EXPECT_EQ(none.PictureIndex, 0);
    EXPECT_EQ(none.NameIndex, -1);

    const TMaterialCandidate thin = Plate(QStringLiteral("Кромка тонкая"), Glass, 0.0004);
    const TMaterialCandidate wide = Plate(QStringLiteral("Кромка"), Glass, 0.002);
    const TMaterialCandidate twin = Plate(QStringLiteral("Кромка тонкая"), Glass, 0.0004);
    TMaterialChoiceState state;
    state.SelectedClass = Boards;  // not offered
    state.SelectedThickness = 0.05;
    state.SelectedName = QStringLiteral("Кромка тонкая");
    const TMaterialChoiceLists lists = BuildMaterialChoice({thin, wide, twin}, Set->TableClasses, state, true);
    EXPECT_EQ(state.SelectedClass, Glass);
    EXPECT_DOUBLE_EQ(state.SelectedThickness, 0.0004);
    EXPECT_EQ(lists.ThicknessTexts, QStringList({QStringLiteral("0"), QStringLiteral("2")}));
    ASSERT_EQ(lists.Names, QStringList({QStringLiteral("Кромка тонкая"), QString()}));
    EXPECT_EQ(lists.Rows[0], thin.Row) << "two rows of one name give the first";
    EXPECT_EQ(lists.NameIndex, 0);
    EXPECT_EQ(lists.PictureIndex, 0);
}

} // namespace choice_test
