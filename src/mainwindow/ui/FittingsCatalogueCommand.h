#pragma once
// "Каталоги" > "Фурнитура": the fittings catalogue editor (SDIAppFormFittings.cpp).
#include <QImage>
#include <functional>

class CFurnitureTree;
class CMyD3DApp;
class QMenu;
class QWidget;

// The fastening fittings (ties, corners, hanging fittings, runners) of a document stand hidden
// while a picture is rendered: four brackets, closed by one end when the scope goes.
struct TFasteningFittingsHidden {
    explicit TFasteningFittingsHidden(CFurnitureTree *scene);
    ~TFasteningFittingsHidden();
    TFasteningFittingsHidden(const TFasteningFittingsHidden &) = delete;
    TFasteningFittingsHidden &operator=(const TFasteningFittingsHidden &) = delete;
};

// The editor's "Рендеринг изображения" renders through `renderPicture` (the render dialog); it
// edits the catalogue of the fittings of the window's scene (asked when it is first opened).
void AddFittingsCatalogueCommand(QWidget *window, QMenu *catalogues,
                                 std::function<QImage(CMyD3DApp *, CFurnitureTree *, int, int)> renderPicture,
                                 std::function<const CFurnitureTree *()> scene);
