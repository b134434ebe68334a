#pragma once
// Legacy text projects: a file of tokens separated by blanks and line feeds whose first token is
// "INFORMATION", with the sections FURN, LIGHT, TEXT, WALL, ROOF and CAMERA. Only the furniture
// objects are used: each record becomes a catalogue item record (`Furnit`) handed to the caller
// for insertion; the other sections are read over.
//
// Every count read from the file is bounded by the tokens that remain, and reading past the end
// of the file is refused, so a damaged file cannot make the reader loop or allocate without end:
// such a file, like a misspelt section keyword, throws NkDamagedData("Неверный формат файла !").
// A decimal token that is not a number throws NkError (the conversion error).
#include "scene/Furnit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// One furniture object of a legacy project.
struct TLegacyObject {
    QString Name;               // the object name; the record's name points here
    Furnit Record;
    int32_t AfterName = 0;      // the integer stored after the name
    QString FurtherTexts[2];
    // Name lists: up to 10 names of up to 54 characters each (longer names are cut, further
    // names read and dropped).
    struct TNameList {
        std::vector<QString> Names;
    };
    std::vector<TNameList> NameLists;

    TLegacyObject() { Record.SetNamePointer(&Name); }
    TLegacyObject(const TLegacyObject &) = delete;
    TLegacyObject &operator=(const TLegacyObject &) = delete;
};

class TLegacyProjectReader {
public:
    static constexpr int MaxNames = 10;
    static constexpr int NameLength = 54;

    // The file's bytes; line ends are read in text mode (CR LF is one line feed).
    explicit TLegacyProjectReader(const QByteArray &file);

    // The next token: the characters up to the next blank or line feed (the separator is consumed).
    // At the end of the file the token collected so far is returned without its last character.
    QString NextToken();
    bool AtEnd() const { return FPos >= FText.size(); }

    // Reads the whole file. Objects go to OnObject in file order; the progress (0..100) to
    // OnProgress; OnFurniture when the furniture section begins. Returns the scene extent of
    // the header (also kept in SceneExtent as soon as it is read).
    int32_t Read();
    int32_t SceneExtent = 0;

    std::function<void()> OnFurniture;
    std::function<void(TLegacyObject &)> OnObject;
    std::function<void(int percent)> OnProgress;

    // The token conversions of the format.
    static QString DecodeText(const QString &token);      // "~" is a blank, "~~~" the empty text
    static int32_t ToInteger(const QString &token);        // C strtol: no digits give 0
    static double ToCDecimal(const QString &token);        // C strtod with '.': no number gives 0
    static double ToDecimal(const QString &token);         // ',' separator; throws NkError

private:
    QString Word();
    QString Text() { return DecodeText(Word()); }
    int32_t Integer() { return ToInteger(Word()); }
    double Decimal() { return ToDecimal(Word()); }
    double CDecimal() { return ToCDecimal(Word()); }
    // The value as stored (a float); refused when it is not finite there.
    static float Single(double value);
    void Keyword(const char *keyword);
    // A count that cannot exceed what remains of the file: each item takes at least `tokensEach`.
    int32_t Count(int tokensEach = 1);
    void SkipTokens(int64_t count);
    void ReadObject(TLegacyObject &object);
    static QByteArray NameListRecord(const TLegacyObject::TNameList &list);

    QByteArray FText;
    qsizetype FPos = 0;
    qsizetype FRemainingTokens = 0; // an upper bound of the tokens still in the file
};

// Where the 3DS model of a legacy object lies: the name itself when such a file exists; else
// below `modelFolder` (the folder where models were last found; the program folder when it is
// empty); else below the legacy file's own folder, which then becomes the remembered folder.
// Names are compared element by element without regard to case, as the files were written on
// Windows. Returns the name as read when no file is found.
QString FindLegacyModel(const QString &modelName, QString &modelFolder, const QString &projectFolder);
// As above; when no file is found the user is asked for the folder the first version of the
// program was installed in (`chooseFolder` starts at the remembered folder and answers empty
// when cancelled), again while a chosen folder does not hold the model. A folder that does
// becomes the remembered one.
QString FindLegacyModel(const QString &modelName, QString &modelFolder, const QString &projectFolder,
                        const std::function<QString(const QString &start)> &chooseFolder);

// The bad-format error of legacy projects.
[[noreturn]] void ThrowBadFormat();
