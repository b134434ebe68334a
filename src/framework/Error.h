#pragma once
// The program's exceptions. Every failure is an NkError carrying a message text;
// broken internal conditions are raised by NK_CHECK with the fixed diagnostic text.
#include <QString>
#include <QByteArray>
#include <exception>

class NkError : public std::exception {
public:
    explicit NkError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A broken internal condition: the program itself called something the wrong way.
class NkBrokenCondition : public NkError {
public:
    NkBrokenCondition(const char *condition, const char *file, int line);
    static QString Text(const char *condition, const char *file, int line);
};

// A damaged image or file: bytes from outside the program that do not hold what they should.
class NkDamagedData : public NkError {
public:
    using NkError::NkError;
};

#define NK_CHECK(cond)                                                        \
    do {                                                                      \
        if (!(cond)) throw NkBrokenCondition(#cond, __FILE__, __LINE__);      \
    } while (0)

// Same, with the condition text given as written in the original design.
#define NK_CHECK_TEXT(cond, text)                                             \
    do {                                                                      \
        if (!(cond)) throw NkBrokenCondition(text, __FILE__, __LINE__);       \
    } while (0)
