#pragma once
// TFSetups: the setups dialog "Установки" (texture folders, document headers, logo and VAT) and
// the owner of the program's texture index at start. Its state is written to "\setups.ini" when
// it closes and read back at start.
#include "startup/SetupsFile.h"
#include "startup/ui/NkForm.h"

#include <array>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;
class QImage;

class TFSetups : public TNkForm {
    Q_OBJECT
public:
    explicit TFSetups(QWidget *parent = nullptr);

    // The texture index (also reachable without the dialog through TextureIndex()).
    QString FindTexturePath(const QString &name) const;
    void SetTexturePath(const QString &path, const QString &name);
    static QString GetTextureFolder();
    static bool LoadPicture(const QString &path, QImage &picture);
    static QString ConvertBlanks(const QString &text, int direction);

    // Rescans the texture folders; a folder that cannot be read is reported and skipped.
    void ScanTextures();
    // Reads "\setups.ini" (at start); a missing file leaves everything empty.
    void ReadSetups();
    // Fills the controls from the state and rescans.
    void Refresh();

    const TSetupsData &Data() const { return FData; }
    TSetupsData &Data() { return FData; }
    int DocKind() const { return FDocKind; }
    static QString SetupsPath();

    // Handlers: "Закрыть", "Добавить", "Удалить", "Загрузить картинку >>", the document kinds.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void DocKindClick();

    QTabWidget *PageControl = nullptr;
    QTreeView *FolderTree = nullptr;
    QListWidget *FolderList = nullptr;
    std::array<QRadioButton *, TSetupsData::KindCount> KindButtons{};
    std::array<QLineEdit *, THeadersForReport::FieldCount> HeaderEdits{};
    QLabel *LogoPicture = nullptr;
    QLineEdit *LogoEdit = nullptr;
    QLineEdit *VatEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void StoreHeaders();
    void ShowHeaders();
    void FillFolderList();
    void ShowLogo();

    QFileSystemModel *FFolderModel = nullptr;
    TSetupsData FData;
    int FDocKind = 0;
};

// The process-wide dialog; null until the start-up creates it.
extern TFSetups *FSetups;
