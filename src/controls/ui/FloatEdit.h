#pragma once
// TFloatEdit: the numeric entry field of every dialog. A line edit with a spin button at its right
// edge (click to step, hold and drag vertically to scroll the value), bounds with optional wrap,
// an integer mode, the display format "0.#####" with ',' as decimal separator, a key filter and a
// small calculator: '*', '/', '+' or '-' (not at the start) opens a pop-up under the field for a
// second operand, applied with Enter. A typed number above Max, or a negative one below Min
// (a sign where Min is not negative too), is refused with the bound's warning.
//
// While Disable is true (the default) OnChange is raised only by Enter and by the release of the
// spin button, never by typing or by code setting the value.
#include <QLineEdit>

class QLabel;

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget *parent = nullptr);

signals:
    void Click(bool up);
    void MouseDown(Qt::MouseButton button, int y);
    void MouseMove(int y);
    void MouseUp(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TFloatEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int SpinWidth READ SpinWidth WRITE SetSpinWidth)
    Q_PROPERTY(double Min READ Min WRITE WriteMin)
    Q_PROPERTY(double Max READ Max WRITE WriteMax)
    Q_PROPERTY(double Value READ Value WRITE WriteValue)
    Q_PROPERTY(double Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(bool Integer READ Integer WRITE SetInteger)
    Q_PROPERTY(bool Wrap READ Wrap WRITE SetWrap)
    Q_PROPERTY(bool Disable READ Disable WRITE SetDisable)
public:
    explicit TFloatEdit(QWidget *parent = nullptr);
    ~TFloatEdit() override;

    double Value() const { return FValue; }
    // Clamps to [Min, Max] (or wraps), truncates in integer mode and shows the value. A value
    // below a positive Min that is itself positive is ignored (it may be the start of typing).
    void WriteValue(double value);
    double Min() const { return FMin; }
    void WriteMin(double value);
    double Max() const { return FMax; }
    void WriteMax(double value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double value);
    bool Integer() const { return FInteger; }
    void SetInteger(bool on);
    bool Wrap() const { return FWrap; }
    void SetWrap(bool on) { FWrap = on; }
    bool Disable() const { return FDisable; }
    void SetDisable(bool on) { FDisable = on; }
    int SpinWidth() const { return FSpinWidth; }
    void SetSpinWidth(int width);

    // True for a value within [Min, Max]; otherwise (a value that is no number too) the field
    // shows its range warning and answers false.
    bool CheckRange(double value);

    TSpinButton *SpinButton() const { return FSpin; }
    // The calculator pop-up (null until the first key press) and the text it shows.
    QWidget *CalculatorPopup() const { return FPopup; }
    QString CalculatorText() const;

    // The spin button's actions: a click, and the press, drag and release of a vertical drag.
    void udClick(bool up);
    void MDown(Qt::MouseButton button, int y);
    void MMove(int y);
    void MUp(Qt::MouseButton button);

signals:
    // Raised with the edit (Enter) or the spin button (release) as sender.
    void OnChange(QObject *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The warning for a calculator result or a typed number outside the bounds.
    virtual void ShowRangeWarning(const QString &text);
    static QString RangeWarning(double bound);

private:
    enum TOperation : char { opNone, opMultiply, opDivide, opAdd, opSubtract };

    void Change();
    void TextToValue();
    void KeyPress(QKeyEvent *event, char key);
    void ApplyCalculator();
    void ShowPopup();
    void ClosePopup();
    void PlaceSpin();
    static bool Accepted(char key);

    double FValue = 0, FIncrement = 1, FMin = 0, FMax = 100;
    int FSpinWidth = 14;
    bool FInteger = false, FWrap = false, FDisable = true;
    TSpinButton *FSpin = nullptr;
    QWidget *FPopup = nullptr;
    QLabel *FPopupPanel = nullptr;
    TOperation FOperation = opNone;
    QString FOperand = QStringLiteral("0");
    double FSavedForEsc = 0;

    char FLastKey = 0;            // the last accepted key; 0 when none
    bool FPressed = false, FDragged = false;
    int FPressY = 0;
    double FDragBase = 0;
};
