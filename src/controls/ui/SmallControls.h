#pragma once
// Small controls of the program: a tab-less page stack, a combo box whose open list shows the
// whole text of a too-wide item, the program's speed button and picture control (both keep a
// "Skin" name that nothing reads), and the start-up hooks of the look, which have no effect.
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

class TPanelPages : public QStackedWidget {
    Q_OBJECT
public:
    explicit TPanelPages(QWidget *parent = nullptr) : QStackedWidget(parent) {}
    QWidget *ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget *page) { setCurrentWidget(page); }
};

class TNkComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TNkComboBox(QWidget *parent = nullptr);
    ~TNkComboBox() override;
    void hidePopup() override;
    // The tooltip text shown for the highlighted item; empty when none is shown.
    QString ShownTip() const { return FShownTip; }

private:
    void ItemHighlighted(int index);
    QString FShownTip;
};

class TNkSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString Skin READ Skin WRITE SetSkin)
public:
    explicit TNkSpeedButton(QWidget *parent = nullptr) : QToolButton(parent) { setAutoRaise(true); }
    QString Skin() const { return FSkin; }
    void SetSkin(const QString &skin) { FSkin = skin; }

private:
    QString FSkin;
};

class TNkImage : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Skin READ Skin WRITE SetSkin)
public:
    explicit TNkImage(QWidget *parent = nullptr) : QLabel(parent) {}
    QString Skin() const { return FSkin; }
    void SetSkin(const QString &skin) { FSkin = skin; }

private:
    QString FSkin;
};

void SkinHookSplashCreated(QWidget *splash);
void SkinHookFormsCreated();
void LogHook();
