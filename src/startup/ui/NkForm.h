#pragma once
// TNkForm: the base of the program's dialogs. When a form has built its widgets it runs the
// translation pass over them once (texts, tooltips, items, headers, menus and actions through
// TranslateText) and binds its hints.
//
// The translation pass (TranslateForm) also serves any other window: it runs once per form and
// again after RetranslateForm. Opt-outs, as dynamic properties of a widget:
//   "nkKeepTexts" = true  the widget's own texts are kept (its children are still translated);
//   "nkTag" = 100         on a tree widget: its item texts are kept.
#include <QDialog>

class TNkForm : public QDialog {
    Q_OBJECT
public:
    explicit TNkForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    int ShowModal() { return exec(); }

protected:
    // Subclasses call this at the end of their constructor, when every widget exists. A form that
    // does not is translated when it is first polished.
    void FinishCreate();
    bool event(QEvent *event) override;

private:
    bool FCreated = false;
};

inline constexpr const char *KeepTextsProperty = "nkKeepTexts";
inline constexpr const char *TagProperty = "nkTag";
inline constexpr int KeepTreeTextsTag = 100;

// Looks up every Russian text of the widget tree (no translated-form bookkeeping).
void TranslateWidgetTexts(QWidget *form);
// The pass over one form, once: a second call does nothing until RetranslateForm.
void TranslateForm(QWidget *form);
void RetranslateForm(QWidget *form);
bool IsFormTranslated(const QWidget *form);
// TranslateForm for every top-level window of the application.
void TranslateAllForms();
// Translates each window that becomes the active window (installed once at start).
void InstallActiveFormTranslation();

// Rich hints from a hint library: none is ever loaded, so this returns at once.
void PrepareHintControls(QWidget *control);
