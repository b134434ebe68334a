/*
 * Offers the colour schemes as small buttons in the status bar and applies the chosen one as the
 * application's palette. Each scheme has one checkable action, and the group's checked action is
 * the only record of the choice: CurrentColourScheme reads it and ChooseColourScheme sets it. Both
 * look the actions up by object name, so InstallColourSchemes must have run on the window before.
 */
#include "mainwindow/ui/ColourSchemes.h"

#include "framework/Translate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolButton>

namespace {
struct TScheme {
    const char *hint;
    // Window and its text, edit fields and their text, buttons and their text, the selection and
    // its text, tool tips and their text.
    QRgb window, windowText, base, text, button, buttonText, highlight, highlightedText, tip, tipText;
};

// The position in this table is the scheme number behind the button names and the palettes, so
// reordering rows changes which look a number selects.
const TScheme Schemes[ColourSchemeCount] = {
    {"Схема - серый", 0xd4d4d4, 0x000000, 0xffffff, 0x000000, 0xcdcdcd, 0x000000, 0x2f5f9e, 0xffffff, 0xffffe1, 0x000000},
    {"Схема - темно серый", 0x555555, 0xffffff, 0x444444, 0xffffff, 0x606060, 0xffffff, 0x9cc3ff, 0x000000, 0x3a3a3a, 0xffffff},
    {"Схема - черный", 0x1c1c1c, 0xf0f0f0, 0x101010, 0xf0f0f0, 0x2a2a2a, 0xf0f0f0, 0xffd24a, 0x000000, 0x000000, 0xffffff},
    {"Схема - белый", 0xffffff, 0x000000, 0xffffff, 0x000000, 0xf0f0f0, 0x000000, 0x0b4f9e, 0xffffff, 0xffffe1, 0x000000},
};

QString ButtonName(int scheme) { return QStringLiteral("btnSkinColor%1").arg(scheme + 1); }
}

QPalette SchemePalette(int scheme)
{
    // Clamped into the table: -1 gives scheme 0 here, not the desktop's colours.
    const TScheme &s = Schemes[qBound(0, scheme, ColourSchemeCount - 1)];
    QPalette p;
    const std::pair<QPalette::ColorRole, QRgb> roles[] = {
        {QPalette::Window, s.window},          {QPalette::WindowText, s.windowText}, {QPalette::Base, s.base},
        {QPalette::AlternateBase, s.base},     {QPalette::Text, s.text},             {QPalette::Button, s.button},
        {QPalette::ButtonText, s.buttonText},  {QPalette::Highlight, s.highlight},   {QPalette::HighlightedText, s.highlightedText},
        {QPalette::ToolTipBase, s.tip},        {QPalette::ToolTipText, s.tipText},   {QPalette::BrightText, s.text},
        {QPalette::PlaceholderText, s.text}};
    for (const auto &[role, colour] : roles) p.setColor(role, QColor::fromRgb(colour));
    // Disabled texts halfway to their background: dimmed, still readable.
    for (const auto &[textRole, background] : {std::pair{QPalette::WindowText, s.window}, std::pair{QPalette::Text, s.base},
                                               std::pair{QPalette::ButtonText, s.button}}) {
        // Three parts text to one part background: black on 0xd4 (212) becomes 53 in each channel.
        // This has to follow the loop above, because setColor without a group sets the disabled
        // colours too.
        const QColor a = p.color(textRole), b = QColor::fromRgb(background);
        p.setColor(QPalette::Disabled, textRole,
                   QColor((a.red() * 3 + b.red()) / 4, (a.green() * 3 + b.green()) / 4, (a.blue() * 3 + b.blue()) / 4));
    }
    return p;
}

void InstallColourSchemes(QMainWindow &window)
{
    auto *group = new QActionGroup(&window);
    // Optional exclusivity lets a click raise the checked button and leave no scheme chosen.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < ColourSchemeCount; ++i) {
        auto *a = new QAction(TranslateText(QString::fromUtf8(Schemes[i].hint)), &window);
        a->setObjectName(ButtonName(i));
        a->setToolTip(a->text());
        a->setCheckable(true);
        group->addAction(a);
        QPixmap swatch(12, 12);
        swatch.fill(QColor::fromRgb(Schemes[i].window));
        a->setIcon(QIcon(swatch));
        auto *button = new QToolButton(window.statusBar());
        button->setObjectName(ButtonName(i));
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        // Small enough to leave the status bar's height alone.
        button->setFixedSize(16, 16);
        button->setIconSize(QSize(10, 10));
        window.statusBar()->addPermanentWidget(button);
        // toggled also fires for setChecked, so ChooseColourScheme changes the palette through
        // this handler. Moving to another scheme toggles the old action off as well, and that must
        // not touch the palette.
        QObject::connect(a, &QAction::toggled, &window, [i](bool down) {
            if (down) QApplication::setPalette(SchemePalette(i));
        });
        // triggered follows a user's activation and not setChecked, so an action that the group
        // unchecks does not bring the desktop's colours back.
        QObject::connect(a, &QAction::triggered, &window, [a](bool down) {
            // Raised again: back to the desktop's own colours.
            if (!down) QApplication::setPalette(QPalette());
            Q_UNUSED(a);
        });
    }
}

int CurrentColourScheme(const QMainWindow &window)
{
    // The tool button carries the same object name; asking for a QAction picks the action.
    for (int i = 0; i < ColourSchemeCount; ++i)
        if (auto *a = window.findChild<QAction *>(ButtonName(i)); a && a->isChecked()) return i;
    return -1;
}

void ChooseColourScheme(QMainWindow &window, int scheme)
{
    for (int i = 0; i < ColourSchemeCount; ++i)
        if (auto *a = window.findChild<QAction *>(ButtonName(i))) a->setChecked(i == scheme);
    // Unchecking through setChecked emits no triggered, so the return to the desktop's colours has
    // to be made here.
    if (scheme < 0) QApplication::setPalette(QPalette());
}
