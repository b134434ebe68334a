#pragma once
// A work table: its lines (a name and a count) computed column by column from the table's
// definitions; number columns are constants, script columns short scripts that assign the
// variable named after their column, the last one "Cost" the price of the line. Also the
// table editor's check of the definitions.
#include "pricing/WorkTableFile.h"

#include <QVariant>

#include <functional>
#include <vector>

namespace Scripting { class TScriptEngine; }

namespace Pricing {

struct CWorkTableData {
    QString Name;
    double Count = 0;
};

// Divides by 0.001, rounds halves to even, multiplies by 0.001.
double RoundTo3(double value);

// The computed table: one field per definition (a number column a number field, the others
// text fields that hold their numbers as text), one record per line.
class TWorkTable {
public:
    struct TField {
        QString Name;
        bool IsNumber = false;
    };
    std::vector<TField> Fields;
    std::vector<std::vector<QVariant>> Records;
    bool Open = false;

    // Replaces the fields by one per definition and empties the records; nothing without
    // definitions.
    void BuildFields(const CWorkCalculatedSetiings &settings);
    // The field of a name, case-insensitive; -1 when none.
    int Field(const QString &name) const;
    // A cell as the grid shows it.
    QString Text(std::size_t record, int field) const;
    // The sum of "Cost" in single precision; 0 when closed, without records or without "Cost".
    float CostTotal() const;
};

// Computes the table anew from the lines; without lines nothing changes. A column whose script
// does not compile or fails is reported once (its cells keep what they held) and the other
// columns are computed.
void ComputeWorkTable(const std::vector<CWorkTableData> &lines, const CWorkCalculatedSetiings &settings,
                      Scripting::TScriptEngine &engine, TWorkTable &table,
                      const std::function<void(const QString &)> &report);

// The editor's check of its rows (index 0 "Name", 1 "Count", the own columns, last "Cost"):
// the first row at fault and the message, or -1 and an empty message.
struct TColumnsCheck {
    int Row = -1;
    QString Message;
};
TColumnsCheck CheckWorkColumns(const std::vector<FIELDSETTINGS> &rows, Scripting::TScriptEngine &engine);

}
