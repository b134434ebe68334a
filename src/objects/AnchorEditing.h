#pragma once
// Teaching the anchors table from the room: the user arranges a base product and the product
// to anchor on it as they belong together; a line (base article, anchored article, priority,
// offsets, flags) is then written as an anchor row whose slot is measured from the two
// objects as they stand.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;

namespace Objects {

class TDBRowAnchor;
class TDBRowObjectProduct;
class TObjectDatabases;

// One line of the anchor editor.
struct TAnchorLine {
    QString Article, AnchorArticle;
    QString Priority = QStringLiteral("0"); // as typed; non-numeric text reads 0
    double OffsetMm[3] = {0, 0, 0};
    bool IsReplace = false, IsInvisible = false, IsCanLeashes = false;
};

// The first product of the catalogue with that article (and name, when given).
TDBRowObjectProduct *FindProduct(const TObjectDatabases &db, const QString &article, const QString *name = nullptr);
// Whether the first product of the article is inserted by anchor (catalogue type 5 or 6).
bool IsAnchorInsertProduct(const TObjectDatabases &db, const QString &article);
// The priority text as the editor reads it.
int32_t PriorityOf(const QString &text);
// The row a save of the line would overwrite, or none (a new row is made).
TDBRowAnchor *ExistingAnchorRow(const TObjectDatabases &db, const TAnchorLine &line);
// The scene objects of the base and of the anchored article (the last of each), none when absent.
void FindLineObjects(CFurnitureTree *tree, const TAnchorLine &line, CFurnitureNode *&base, CFurnitureNode *&anchored);

// Writes the line into the row: the fields, and the slot measured from the two objects.
void WriteAnchorRow(TDBRowAnchor &row, const TAnchorLine &line, CFurnitureNode *base, CFurnitureNode *anchored,
                    bool anchorInsert);

// What a save of the lines did.
struct TAnchorSaveReport {
    int Written = 0;
    QStringList Missing; // lines not written: their objects are not in the scene
};

// Saves the lines in order and the anchors table after them. A line whose base or anchored
// object is not in the scene is not written (and named in the report); `overwrite` is asked
// before an existing row is written over (none: always).
TAnchorSaveReport SaveAnchorLines(TObjectDatabases &db, CFurnitureTree *tree, const std::vector<TAnchorLine> &lines,
                                  const std::function<bool(const TAnchorLine &)> &overwrite = {});

}
